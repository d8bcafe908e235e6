#include "fmsmon/TrendChart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tv {

namespace {

const QColor SpeedColour(0, 90, 200);
const QColor RpmColour(200, 40, 40);

QString AxisText(double value)
{
    return QString::number(value, 'g', 6);
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent)
{
    clock_.start();
    setAutoFillBackground(false);
    // paintEvent fills every pixel: the page and tab frame beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::Add(std::optional<double> speedKmh, std::optional<double> engineRpm)
{
    const std::int64_t now = clock_.elapsed();
    if (speedKmh)
        speed_.Add(now, *speedKmh);
    if (engineRpm)
        rpm_.Add(now, *engineRpm);
    speed_.Prune(now);
    rpm_.Prune(now);
    // Five minutes across: a point a second moves the lines by a pixel or two. Painted at once
    // after a quiet half second, else at its end.
    repaint_.Changed();
}

TrendChart::Places TrendChart::Layout() const
{
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const int left = metrics.horizontalAdvance(QStringLiteral("00000"));
    const int right = width() - 1 - metrics.horizontalAdvance(QStringLiteral("000000"));
    // One pixel more than the rounded advance, which may fall short of the text by a fraction.
    const int speedWidth = std::min(metrics.horizontalAdvance(SpeedTitle()) + 1, width());
    const int rpmWidth = std::min(metrics.horizontalAdvance(RpmTitle()) + 1, width());
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    Places places;
    const int speedLeft = std::clamp(left, 0, width() - speedWidth);
    places.speedTitle = QRect(speedLeft, 0, speedWidth, line);
    const int rpmLeft = std::clamp(right - rpmWidth, 0, width() - rpmWidth);
    const bool oneLine = speedLeft + speedWidth + gap <= rpmLeft;
    places.rpmTitle = QRect(rpmLeft, oneLine ? 0 : line, rpmWidth, line);
    const int titles = places.rpmTitle.bottom() + 1;
    places.plot = QRect(QPoint(left, titles + 6), QPoint(right, height() - line - 4 - 1));
    // Every minute is written under the plot while the texts fit side by side, else every second
    // or third one.
    const int minutes = static_cast<int>(SpanMs / 60000);
    const int widest = metrics.horizontalAdvance(QStringLiteral("-%1 min").arg(minutes)) + gap;
    while (places.minuteStep < minutes &&
           places.plot.width() * places.minuteStep / minutes < widest)
        ++places.minuteStep;
    return places;
}

void TrendChart::paintEvent(QPaintEvent*)
{
    repaint_.Shown();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const Places places = Layout();
    const QRect plot = places.plot;
    if (plot.width() < 20 || plot.height() < 20)
        return;

    const double speedTop = AxisTop(std::max(speed_.Largest(), 50.0));
    const double rpmTop = AxisTop(std::max(rpm_.Largest(), 1000.0));
    const std::int64_t now = clock_.elapsed();

    // Grid, axis texts and legend.
    const QColor text = palette().color(QPalette::Text);
    painter.setPen(QColor(220, 220, 220));
    constexpr int Rows = 4;
    for (int row = 0; row <= Rows; ++row) {
        const int y = plot.bottom() - plot.height() * row / Rows;
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    constexpr int Minutes = SpanMs / 60000;
    for (int minute = 0; minute <= Minutes; ++minute) {
        const int x = plot.left() + plot.width() * minute / Minutes;
        painter.drawLine(x, plot.top(), x, plot.bottom());
    }
    for (int row = 0; row <= Rows; ++row) {
        const int y = plot.bottom() - plot.height() * row / Rows;
        const QRect left(0, y - line / 2, plot.left() - 4, line);
        const QRect right(plot.right() + 4, y - line / 2, width() - plot.right() - 4, line);
        painter.setPen(SpeedColour);
        painter.drawText(left, Qt::AlignRight | Qt::AlignVCenter, AxisText(speedTop * row / Rows));
        painter.setPen(RpmColour);
        painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, AxisText(rpmTop * row / Rows));
    }
    painter.setPen(text);
    for (int minute = 0; minute <= Minutes; ++minute) {
        // Counted back from "now", which is always written.
        if ((Minutes - minute) % places.minuteStep != 0)
            continue;
        const int x = plot.left() + plot.width() * minute / Minutes;
        const QString label = minute == Minutes ? QStringLiteral("now")
                                                : QStringLiteral("-%1 min").arg(Minutes - minute);
        const int w = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - w / 2, 0, width() - w);
        painter.drawText(QRect(left, plot.bottom() + 2, w, line), Qt::AlignCenter, label);
    }
    // A title wider than the whole chart is shortened; the chart is never that narrow in the
    // window, whose minimum size leaves room for both.
    const auto title = [&](const QRect& place, const QString& text, const QColor& colour) {
        painter.setPen(colour);
        painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, place.width()));
    };
    title(places.speedTitle, SpeedTitle(), SpeedColour);
    title(places.rpmTitle, RpmTitle(), RpmColour);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot);

    // The two lines.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(plot.adjusted(0, -1, 1, 1));
    const auto draw = [&](const Trend& trend, double top, const QColor& colour) {
        QPainterPath path;
        bool first = true;
        for (const TrendPoint& point : trend.Points()) {
            const double age = static_cast<double>(now - point.atMs);
            const double x = plot.right() - plot.width() * age / static_cast<double>(SpanMs);
            const double share = std::clamp(point.value / top, 0.0, 1.0);
            const double y = plot.bottom() - plot.height() * share;
            if (first)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
            first = false;
        }
        painter.setPen(QPen(colour, 1.6));
        painter.drawPath(path);
        // The newest value as a dot, so that a single point shows too.
        if (!path.isEmpty()) {
            painter.setBrush(colour);
            painter.drawEllipse(path.currentPosition(), 2.5, 2.5);
            painter.setBrush(Qt::NoBrush);
        }
    };
    draw(rpm_, rpmTop, RpmColour);
    draw(speed_, speedTop, SpeedColour);
}

}  // namespace tv
