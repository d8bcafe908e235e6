/*
 * Draws the label's text itself, shortened to the width at hand, and keeps the tooltip in step
 * whenever SetText or a resize changes what fits.
 */
#include "app/ElidedLabel.h"

#include <QPainter>

namespace tv {

void ElidedLabel::SetText(const QString& text)
{
    setText(text);
    UpdateToolTip();
}

bool ElidedLabel::Elided() const
{
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width() - 2 * margin();
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    // QLabel's own painting is skipped, as it would draw the whole text beneath the elided one.
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
    painter.drawText(area, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ElidedLabel::UpdateToolTip()
{
    setToolTip(Elided() ? text() : QString());
}

}  // namespace tv
