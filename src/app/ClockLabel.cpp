#include "app/ClockLabel.h"

#include <QPainter>

namespace tv {

int ClockLabel::Indent() const
{
    // QLabel's own rule for a label with a frame and no indent of its own.
    if (indent() >= 0)
        return indent();
    return frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
}

int ClockLabel::WidthForDateAndTime(const QString& text) const
{
    // One pixel more than the rounded advance, which may fall short of the text by a fraction; an
    // indent on both sides keeps the date off the frame.
    return fontMetrics().horizontalAdvance(text.trimmed()) + 1 + 2 * Indent() + 2 * frameWidth() +
           2 * margin();
}

QString ClockLabel::Shown() const
{
    const int room = contentsRect().width() - 2 * margin() - Indent();
    if (fontMetrics().horizontalAdvance(text()) < room)
        return text();
    return text().trimmed();
}

void ClockLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = Shown();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (alignment() & Qt::AlignRight)
        area.setRight(area.right() - Indent());
    else if (alignment() & Qt::AlignLeft)
        area.setLeft(area.left() + Indent());
    painter.drawText(area, static_cast<int>(alignment()), shown);
}

}  // namespace tv
