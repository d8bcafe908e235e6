/*
 * Keeps timed values in a sliding window, oldest in front so that pruning stops at the first
 * recent point, and rounds axis ends.
 */
#include "fmsmon/Trend.h"

#include <algorithm>
#include <cmath>

namespace tv {

void Trend::Add(std::int64_t atMs, double value)
{
    points_.push_back({atMs, value});
    Prune(atMs);
}

void Trend::Prune(std::int64_t nowMs)
{
    while (!points_.empty() && points_.front().atMs < nowMs - spanMs_)
        points_.pop_front();
}

double Trend::Largest() const
{
    double largest = 0;
    for (const TrendPoint& point : points_)
        largest = std::max(largest, point.value);
    return largest;
}

double AxisTop(double value)
{
    // Negated so that NaN gives 1 as well.
    if (!(value > 1))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    // For 1300 the power is 1000, and step 2 is the first to reach it: 2000.
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (value <= step * power)
            return step * power;
    }
    return 10 * power;
}

}  // namespace tv
