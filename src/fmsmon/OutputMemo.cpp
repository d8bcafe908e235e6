#include "fmsmon/OutputMemo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QScrollBar>
#include <algorithm>

namespace tv {

OutputMemoModel::OutputMemoModel(QObject* parent)
    : QAbstractListModel(parent), rows_(OutputMemo::LineLimit + 1)
{
    rows_.PushBack(std::string());
}

int OutputMemoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Rows();
}

QModelIndex OutputMemoModel::index(int row, int column, const QModelIndex& parent) const
{
    return row >= 0 && row < Rows() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                         : QModelIndex();
}

QVariant OutputMemoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Rows())
        return {};
    if (role == Qt::SizeHintRole && metrics_)
        return QSize(widestPixels_ + 2 * metrics_->averageCharWidth(), metrics_->height() + 2);
    if (role != Qt::DisplayRole)
        return {};
    const std::string& row = Row(index.row());
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

int OutputMemoModel::Append(const std::string& toLast, std::vector<std::string>& added)
{
    if (!toLast.empty()) {
        rows_.Back() += toLast;
        characters_ += static_cast<qsizetype>(toLast.size());
        Widen(rows_.Back());
        const QModelIndex last = index(Rows() - 1);
        Q_EMIT dataChanged(last, last, {Qt::DisplayRole});
    }
    const std::size_t room = rows_.Limit() - rows_.Size();
    const auto split = added.begin() + static_cast<std::ptrdiff_t>(std::min(room, added.size()));
    Insert(added.begin(), split);
    const int dropped = static_cast<int>(added.end() - split);
    Shift(split, added.end());
    return dropped;
}

int OutputMemoModel::Overflow(std::size_t adding) const
{
    return static_cast<int>(rows_.Size() + adding - std::min(rows_.Size() + adding, rows_.Limit()));
}

void OutputMemoModel::Insert(std::vector<std::string>::iterator from,
                             std::vector<std::string>::iterator to)
{
    if (from == to)
        return;
    beginInsertRows(QModelIndex(), Rows(), Rows() + static_cast<int>(to - from) - 1);
    for (; from != to; ++from) {
        characters_ += static_cast<qsizetype>(from->size()) + 1;
        Widen(*from);
        rows_.PushBack(std::move(*from));
    }
    endInsertRows();
}

// A full memo keeps its number of rows: every row takes the text of a later one. Removing rows at
// the front and inserting as many at the end would make the view lay out all of them again, for
// each chunk of output; a change of the rows' texts costs it one repaint.
void OutputMemoModel::Shift(std::vector<std::string>::iterator from,
                            std::vector<std::string>::iterator to)
{
    if (from == to)
        return;
    const int shift = static_cast<int>(to - from);
    for (; from != to; ++from) {
        characters_ += static_cast<qsizetype>(from->size()) - static_cast<qsizetype>(rows_[0].size());
        Widen(*from);
        rows_.PushBack(std::move(*from));
    }
    // What pointed at a line (the current line, the line under the mouse) follows it, or goes
    // with it when it dropped.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << (index.row() >= shift ? this->index(index.row() - shift) : QModelIndex());
    changePersistentIndexList(before, after);
    Q_EMIT dataChanged(index(0), index(Rows() - 1), {Qt::DisplayRole});
}

void OutputMemoModel::DropFront(int count)
{
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    for (int i = 0; i < count; ++i) {
        characters_ -= static_cast<qsizetype>(rows_[0].size()) + 1;
        rows_.PopFront();
    }
    endRemoveRows();
}

void OutputMemoModel::ClearRows()
{
    beginResetModel();
    rows_.Clear();
    rows_.PushBack(std::string());
    characters_ = 1;
    widest_ = 0;
    widestPixels_ = 0;
    endResetModel();
}

void OutputMemoModel::SetFont(const QFont& font)
{
    metrics_.emplace(font);
    widestPixels_ = 0;
    for (std::size_t row = 0; row < rows_.Size(); ++row)
        if (static_cast<int>(rows_[row].size()) == widest_)
            widestPixels_ = std::max(widestPixels_, PixelsOf(rows_[row]));
}

void OutputMemoModel::Widen(const std::string& row)
{
    // Measured only when a row is longer than any before, which is rare once lines are alike.
    if (static_cast<int>(row.size()) <= widest_)
        return;
    widest_ = static_cast<int>(row.size());
    if (metrics_)
        widestPixels_ = std::max(widestPixels_, PixelsOf(row));
}

int OutputMemoModel::PixelsOf(const std::string& row) const
{
    return metrics_->horizontalAdvance(
        QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size())));
}

void OutputRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    painter->save();
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const int margin = option.widget ? option.widget->style()->pixelMetric(
                                           QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1
                                     : 3;
    painter->drawText(option.rect.adjusted(margin, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
    if ((option.state & QStyle::State_HasFocus) && option.widget) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        option.widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter,
                                              option.widget);
    }
}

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
    if ((change == SliderRangeChange || change == SliderValueChange) && Shown() == painted_)
        return;
    QScrollBar::sliderChange(change);
}

void OutputScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = Shown();
    QScrollBar::paintEvent(event);
}

OutputMemo::OutputMemo(QWidget* parent) : QListView(parent), model_(new OutputMemoModel(this))
{
    auto* bar = new OutputScrollBar(Qt::Vertical, this);
    // Filled before it is drawn, the bar repaints alone: not the frame, page and tabs beneath it.
    bar->setAutoFillBackground(true);
    setVerticalScrollBar(bar);
    setItemDelegate(new OutputRowDelegate(this));
    setModel(model_);
    model_->SetFont(font());
    // All rows are one line of one font: the view need not measure each.
    setUniformItemSizes(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (ownScroll_ == 0)
            UserMoved();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (ownScroll_ == 0)
            UserMoved();
    });
}

void OutputMemo::AppendText(const QString& text)
{
    if (text.isEmpty())
        return;
    const std::uint64_t droppedBefore = DroppedLines();
    // The row the reader sees at the top stays there while older rows drop off the front.
    const int top = following_ ? -1 : indexAt(QPoint(1, 1)).row();
    std::string toLast;
    std::vector<std::string> added;
    qsizetype lineLength = static_cast<qsizetype>(model_->Row(model_->Rows() - 1).size());
    const auto current = [&]() -> std::string& { return added.empty() ? toLast : added.back(); };
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        while (from < end) {
            if (lineLength == LineLengthLimit) {
                added.emplace_back();
                lineLength = 0;
            }
            const qsizetype take = std::min(LineLengthLimit - lineLength, end - from);
            current() += QStringView(text).mid(from, take).toLatin1().toStdString();
            lineLength += take;
            from += take;
        }
        if (lineEnd >= 0) {
            added.emplace_back();
            lineLength = 0;
            from = lineEnd + 1;
        }
    }
    lastLine_ += added.size();
    // Selected lines stay selected as they move up a full memo; those that drop go.
    const int shift = model_->Overflow(added.size());
    // Kept as row numbers: a selection's ranges would move with the rows themselves.
    std::vector<std::pair<int, int>> selected;
    if (shift > 0 && selectionModel()->hasSelection())
        for (const QItemSelectionRange& range : selectionModel()->selection())
            if (range.bottom() >= shift)
                selected.emplace_back(std::max(0, range.top() - shift), range.bottom() - shift);
    const bool reselect = shift > 0 && selectionModel()->hasSelection();
    ++ownScroll_;
    if (reselect)
        selectionModel()->clearSelection();
    const int widestBefore = model_->Widest();
    const int lastBefore = model_->Rows() - 1;
    // While following, every row takes the text of the row `shift` further down: on screen that
    // is a scroll, which moves the pixels and paints only what comes into view. The rows from the
    // one continued to the newest are painted too: the space under the last row moved into them.
    shifting_ = shift > 0 && following_;
    int dropped = model_->Append(toLast, added);
    if (shifting_) {
        shifting_ = false;
        const QRect newest = visualRect(model_->index(model_->Rows() - 1));
        viewport()->scroll(0, -shift * std::max(1, newest.height()));
        const int continued = std::max(0, lastBefore - shift);
        viewport()->update(visualRect(model_->index(continued)).united(newest) &
                           viewport()->rect());
    }
    if (!selected.empty()) {
        QItemSelection moved;
        for (const auto& [top, bottom] : selected)
            moved.select(model_->index(top), model_->index(bottom));
        selectionModel()->select(moved, QItemSelectionModel::Select);
    }
    int overCharacters = 0;
    for (qsizetype characters = model_->Characters();
         characters > CharacterLimit && overCharacters < model_->Rows() - 1; ++overCharacters)
        characters -= static_cast<qsizetype>(model_->Row(overCharacters).size()) + 1;
    model_->DropFront(overCharacters);
    dropped += overCharacters;
    // A wider row than any before: every row takes its width (rare: lines are alike).
    if (model_->Widest() > widestBefore)
        doItemsLayout();

    if (following_)
        scrollToBottom();
    else if (top >= 0)
        scrollTo(model_->index(std::max(0, top - dropped)), QAbstractItemView::PositionAtTop);
    --ownScroll_;
    if (DroppedLines() != droppedBefore)
        Q_EMIT DroppedLinesChanged(DroppedLines());
}

void OutputMemo::ClearText()
{
    const bool hadDropped = DroppedLines() > 0;
    ++ownScroll_;
    model_->ClearRows();
    --ownScroll_;
    ++lastLine_;
    firstLineSinceClear_ = lastLine_;
    SetFollowing(true);
    if (hadDropped)
        Q_EMIT DroppedLinesChanged(0);
}

QStringList OutputMemo::Lines() const
{
    QStringList lines;
    int rows = model_->Rows();
    if (rows > 0 && model_->Row(rows - 1).empty())
        --rows;
    lines.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const std::string& text = model_->Row(row);
        lines << QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    return lines;
}

QString OutputMemo::toPlainText() const
{
    QString text;
    text.reserve(model_->Characters());
    for (int row = 0; row < model_->Rows(); ++row) {
        if (row > 0)
            text += QLatin1Char('\n');
        const std::string& line = model_->Row(row);
        text += QLatin1StringView(line.data(), static_cast<qsizetype>(line.size()));
    }
    return text;
}

std::uint64_t OutputMemo::DroppedLines() const
{
    return lastLine_ - firstLineSinceClear_ + 1 - static_cast<std::uint64_t>(model_->Rows());
}

void OutputMemo::Follow()
{
    ++ownScroll_;
    clearSelection();
    scrollToBottom();
    --ownScroll_;
    SetFollowing(true);
}

bool OutputMemo::Find(const QString& text, bool backward)
{
    const int rows = model_->Rows();
    if (text.isEmpty() || rows == 0)
        return false;
    const QByteArray wanted = text.toLatin1();
    const int from = currentIndex().isValid() ? currentIndex().row() : (backward ? rows : -1);
    for (int step = 1; step <= rows; ++step) {
        const int row = ((backward ? from - step : from + step) % rows + rows) % rows;
        const std::string& line = model_->Row(row);
        if (QByteArrayView(line.data(), static_cast<qsizetype>(line.size()))
                .contains(wanted)) {
            const QModelIndex found = model_->index(row);
            setCurrentIndex(found);
            selectionModel()->select(found, QItemSelectionModel::ClearAndSelect);
            scrollTo(found, QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    return false;
}

QString OutputMemo::SelectedText() const
{
    QModelIndexList selected = selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : selected)
        lines << index.data().toString();
    return lines.join(QLatin1Char('\n'));
}

void OutputMemo::CopySelection() const
{
    if (selectionModel()->hasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

std::uint64_t OutputMemo::Mark() const
{
    // A line in progress began before the mark; an empty last line has not begun yet.
    return model_->Row(model_->Rows() - 1).empty() ? lastLine_ : lastLine_ + 1;
}

std::vector<std::string> OutputMemo::LinesSince(std::uint64_t mark) const
{
    std::vector<std::string> lines;
    std::uint64_t line = lastLine_;
    int row = model_->Rows() - 1;
    if (model_->Row(row).empty() && row > 0) {
        --row;
        --line;
    }
    for (; row >= 0 && line >= mark; --row, --line) {
        lines.push_back(model_->Row(row));
        if (line == 0)
            break;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

void OutputMemo::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles)
{
    // A list view lays out every row again when any row's text changes, in case its size did,
    // and then finds the changed rows' place one by one. The memo's rows are all one size, which
    // AppendText keeps: repainting the changed rows in view is enough.
    if (shifting_ && topLeft.row() == 0 && bottomRight.row() == model()->rowCount() - 1)
        return;  // AppendText scrolls instead
    const QRect shown = viewport()->rect();
    QModelIndex first = indexAt(shown.topLeft());
    QModelIndex last = indexAt(QPoint(0, shown.bottom()));
    if (!first.isValid())
        first = model()->index(0, 0);
    if (!last.isValid())
        last = model()->index(model()->rowCount() - 1, 0);
    const int top = std::max(topLeft.row(), first.row());
    const int bottom = std::min(bottomRight.row(), last.row());
    if (top <= bottom)
        QAbstractItemView::dataChanged(model()->index(top, 0), model()->index(bottom, 0), roles);
}

void OutputMemo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        model_->SetFont(font());
        doItemsLayout();
    }
    QListView::changeEvent(event);
}

void OutputMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        Q_EMIT FindRequested();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void OutputMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, &OutputMemo::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    menu.addAction(QStringLiteral("Find..."), this, &OutputMemo::FindRequested)
        ->setShortcut(QKeySequence::Find);
    menu.exec(event->globalPos());
}

void OutputMemo::SetFollowing(bool following)
{
    if (following_ == following)
        return;
    following_ = following;
    Q_EMIT FollowingChanged(following);
}

void OutputMemo::UserMoved()
{
    const QScrollBar* bar = verticalScrollBar();
    SetFollowing(bar->value() == bar->maximum() && !selectionModel()->hasSelection());
}

}  // namespace tv
