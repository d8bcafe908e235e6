#pragma once
// Draws a cell of a list or tree as plain text on one line. The style's text layout (line
// breaking, eliding) made repainting the changing rows the largest cost of the CAN page's views
// on a busy bus.
#include <QStyledItemDelegate>

namespace tv {

class PlainTextDelegate : public QStyledItemDelegate {
public:
    enum class Ends {
        Whole,   // the text always fits: drawn whole, unclipped
        Elided,  // a text too long for its cell ends in an ellipsis
    };
    PlainTextDelegate(Ends ends, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    Ends ends_;
};

}  // namespace tv
