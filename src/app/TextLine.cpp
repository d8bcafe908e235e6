/*
 * Draws one line of text cut to the widget's width, with a tool tip that is worked out again
 * whenever the text or the size changes.
 */
#include "app/TextLine.h"

#include <QEvent>
#include <QPainter>

namespace tv {

TextLine::TextLine(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    UpdateToolTip();
    // Only a repaint is asked for: updateGeometry() here would set off a new layout pass with each
    // text.
    update();
}

QSize TextLine::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

QSize TextLine::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 8, fontMetrics().height()};
}

void TextLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text_, Qt::ElideRight, width()));
}

void TextLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateToolTip();
}

void TextLine::changeEvent(QEvent* event)
{
    // Both size hints are measured with the font, so the layouts must hear of a new one.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void TextLine::UpdateToolTip()
{
    setToolTip(fontMetrics().horizontalAdvance(text_) > width() ? text_ : QString());
}

}  // namespace tv
