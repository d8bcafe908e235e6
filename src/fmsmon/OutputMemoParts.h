#pragma once
// How the memo draws: its rows and its scroll bars, each repainting only what it must.
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <utility>

namespace tv {

// Draws a row as plain text of the view's font, selected or not: the style's item drawing lays out,
// measures and elides each row's text, twice the cost of drawing it, for every row painted.
class OutputRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Repaints only when what it shows changes: a memo that grows by a line or two a tick changes its
// range each time, but its handle moves a pixel only now and then.
class OutputScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::pair<QRect, int> Shown() const;
    std::pair<QRect, int> painted_;  // the handle and the ends at the last paint
};

}  // namespace tv
