#pragma once
// Text that a delegate draws itself beside what the style draws in an item view.
#include <QColor>
#include <QPalette>
#include <QStyleOptionViewItem>

namespace tv {

// The colour the style gives a selected item's text. Windows' own style shades a selection in a
// light grey and keeps the text's colour (in item views other than tables); the others fill it
// with Highlight and write in HighlightedText, which on that grey would be white on white.
QColor SelectedItemTextColor(const QStyleOptionViewItem& option, QPalette::ColorGroup group);

}  // namespace tv
