/*
 * Draws the memo's rows and decides when its scroll bars need repainting. The delegate lays down
 * the highlight, then the text, then the focus frame, with one colour group for all three. The
 * scroll bar keeps what it showed at its last paint and lets a slider change through only if the
 * picture would now differ, so the comparison relies on paintEvent recording that state each time.
 */
#include "fmsmon/OutputMemoParts.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace tv {

void OutputRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
    // Without selection no background is filled here; whatever the view has painted beneath stays
    // visible.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    painter->save();
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // The style's focus margin plus one pixel; an option without a widget has no style to ask and
    // gets 3.
    const int margin = option.widget ? option.widget->style()->pixelMetric(
                                           QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1
                                     : 3;
    painter->drawText(option.rect.adjusted(margin, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
    if ((option.state & QStyle::State_HasFocus) && option.widget) {
        QStyleOptionFocusRect focus;
        // Assigning through the base class copies the rectangle, state and palette but leaves the
        // option's own type, which the style checks before it draws a focus frame.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                              option.widget);
    }
}

// The second number holds the ends as bits: 0 in the middle, 1 at the minimum, 2 at the maximum,
// and 3 when the range is empty and both are reached.
std::pair<QRect, int> OutputScrollBar::Shown() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrows are drawn disabled at either end.
    return {handle, (value() == minimum() ? 1 : 0) | (value() == maximum() ? 2 : 0)};
}

void OutputScrollBar::sliderChange(SliderChange change)
{
    // A change of orientation goes through even if the picture seems equal, because the base class
    // does more for it than repaint.
    if (change != SliderOrientationChange && Shown() == painted_)
        return;
    QScrollBar::sliderChange(change);
}

void OutputScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = Shown();
    QScrollBar::paintEvent(event);
}

}  // namespace tv
