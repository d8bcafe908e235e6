#include "canmon/PlainTextDelegate.h"

#include <QApplication>
#include <QPainter>

#include "app/SelectedItemText.h"

namespace tv {

PlainTextDelegate::PlainTextDelegate(Ends ends, QObject* parent)
    : QStyledItemDelegate(parent), ends_(ends)
{
}

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    const QRect area =
        style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    const QFontMetrics metrics(item.font);
    const QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.state & QStyle::State_Selected ? SelectedItemTextColor(item, group)
                                                        : item.palette.color(group, QPalette::Text));
    QString shown = text;
    if (ends_ == Ends::Elided) {
        painter->setClipRect(area);
        if (metrics.horizontalAdvance(text) > area.width())
            shown = metrics.elidedText(text, Qt::ElideRight, area.width());
    }
    painter->drawText(QPoint(area.left(), area.top() + (area.height() + metrics.ascent() -
                                                         metrics.descent()) / 2),
                      shown);
    painter->restore();
}

}  // namespace tv
