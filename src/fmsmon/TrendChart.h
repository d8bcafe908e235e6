#pragma once
// Vehicle speed and engine speed over the last five minutes, painted.
#include <QElapsedTimer>
#include <QWidget>
#include <optional>

#include "fmsmon/Trend.h"

namespace tv {

class TrendChart : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t SpanMs = 5 * 60 * 1000;

    explicit TrendChart(QWidget* parent = nullptr);

    // A T1 frame's values; either may be missing when the frame's text was not a number.
    void Add(std::optional<double> speedKmh, std::optional<double> engineRpm);

    const Trend& Speed() const { return speed_; }
    const Trend& EngineSpeed() const { return rpm_; }

    QSize sizeHint() const override { return {320, 180}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QElapsedTimer clock_;
    Trend speed_{SpanMs};
    Trend rpm_{SpanMs};
};

}  // namespace tv
