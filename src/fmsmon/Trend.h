#pragma once
// A value over the last minutes: the points of one line of the output page's chart.
#include <cstdint>
#include <deque>

namespace tv {

struct TrendPoint {
    std::int64_t atMs;  // on a steady clock
    double value;
};

class Trend {
public:
    explicit Trend(std::int64_t spanMs) : spanMs_(spanMs) {}

    // Adds a point and forgets those older than the span before it. Points come in time order.
    void Add(std::int64_t atMs, double value);
    // Forgets the points older than the span before `nowMs`.
    void Prune(std::int64_t nowMs);
    void Clear() { points_.clear(); }

    const std::deque<TrendPoint>& Points() const { return points_; }
    std::int64_t SpanMs() const { return spanMs_; }
    // The largest value held, 0 when there is none or all are below 0.
    double Largest() const;

private:
    std::int64_t spanMs_;
    std::deque<TrendPoint> points_;
};

// A round upper end for an axis that must show `value`: 1, 2 or 5 times a power of ten, at least 1.
double AxisTop(double value);

}  // namespace tv
