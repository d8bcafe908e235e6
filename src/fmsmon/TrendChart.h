#pragma once
// Vehicle speed and engine speed over the last five minutes, painted.
#include <QElapsedTimer>
#include <QWidget>
#include <optional>

#include "fmsmon/ShowThrottle.h"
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

    // Where the two axis titles and the plot are drawn at the chart's present size: side by side
    // above the plot when they fit, the engine speed's on a second line when they do not; and how
    // sparsely the minutes under the plot are written.
    struct Places {
        QRect speedTitle;
        QRect rpmTitle;
        QRect plot;
        int minuteStep = 1;  // every how many minutes the time axis is written
    };
    Places Layout() const;
    static QString SpeedTitle() { return QStringLiteral("Vehicle speed (km/h)"); }
    static QString RpmTitle() { return QStringLiteral("Engine speed (rpm)"); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int PaintEveryMs = 500;
    QElapsedTimer clock_;
    ShowThrottle repaint_{PaintEveryMs, [this] { update(); }};
    Trend speed_{SpanMs};
    Trend rpm_{SpanMs};
};

}  // namespace tv
