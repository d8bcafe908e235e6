#include "app/SelectedItemText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QTableView>

namespace tv {

QColor SelectedItemTextColor(const QStyleOptionViewItem& option, QPalette::ColorGroup group)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (style && style->name() == QLatin1String("windowsvista") &&
        qobject_cast<const QAbstractItemView*>(widget) && !qobject_cast<const QTableView*>(widget))
        return option.palette.color(QPalette::Active, QPalette::Text);
    return option.palette.color(group, QPalette::HighlightedText);
}

}  // namespace tv
