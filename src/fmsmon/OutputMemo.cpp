#include "fmsmon/OutputMemo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>

#include "fmsmon/OutputMemoParts.h"

namespace tv {

OutputMemo::OutputMemo(QWidget* parent)
    : QListView(parent), model_(new OutputMemoModel(LineLimit + 1, this))
{
    auto* bar = new OutputScrollBar(Qt::Vertical, this);
    // Filled before they are drawn, the bars repaint alone: not the frame, page and tabs beneath.
    bar->setAutoFillBackground(true);
    setVerticalScrollBar(bar);
    auto* across = new OutputScrollBar(Qt::Horizontal, this);
    across->setAutoFillBackground(true);
    setHorizontalScrollBar(across);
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
    // The rows a drag or a click on the bar acts on must be all the lines.
    bar->installEventFilter(this);
    showAll_.setSingleShot(true);
    showAll_.setInterval(1000);
    connect(&showAll_, &QTimer::timeout, this, [this] { ShowAllRows(); });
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
    // Following, with rows beyond the view's top, the rows the view has are enough for now.
    const int rowHeight = std::max(1, model_->RowHeight());
    const bool keepShown = following_ && model_->Shown() > viewport()->height() / rowHeight + 1;
    // Selected lines stay selected as they move up a full memo; those that drop go.
    const int shift = keepShown ? static_cast<int>(added.size()) : model_->Overflow(added.size());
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
    const int lastBefore = model_->Shown() - 1;
    // While following, every row takes the text of the row `shift` further down: on screen that
    // is a scroll, which moves the pixels and paints only what comes into view. The rows from the
    // one continued to the newest are painted too: the space under the last row moved into them.
    shifting_ = shift > 0 && following_;
    int dropped = model_->Append(toLast, added, keepShown);
    if (shifting_) {
        shifting_ = false;
        const QRect newest = visualRect(model_->index(model_->Shown() - 1));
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
    if (model_->Hidden() > 0 && !showAll_.isActive())
        showAll_.start();
    if (DroppedLines() != droppedBefore)
        Q_EMIT DroppedLinesChanged(DroppedLines());
}

void OutputMemo::ShowAllRows(bool keepPlace)
{
    showAll_.stop();
    if (model_->Hidden() == 0)
        return;
    ++ownScroll_;
    // The rows come at the top: the row at the top of the view moves down by as many.
    const int top = indexAt(QPoint(1, 1)).row();
    const int shown = model_->ShowAll();
    if (following_ && !keepPlace)
        scrollToBottom();
    else if (top >= 0)
        scrollTo(model_->index(top + shown), QAbstractItemView::PositionAtTop);
    --ownScroll_;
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
    ShowAllRows();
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

bool OutputMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel))
        ShowAllRows();
    return QListView::eventFilter(watched, event);
}

void OutputMemo::resizeEvent(QResizeEvent* event)
{
    ShowAllRows();
    QListView::resizeEvent(event);
}

void OutputMemo::mousePressEvent(QMouseEvent* event)
{
    ShowAllRows();
    QListView::mousePressEvent(event);
}

void OutputMemo::wheelEvent(QWheelEvent* event)
{
    ShowAllRows();
    QListView::wheelEvent(event);
}

void OutputMemo::keyPressEvent(QKeyEvent* event)
{
    ShowAllRows();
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
    const bool follow = bar->value() == bar->maximum() && !selectionModel()->hasSelection();
    if (!follow && following_)
        ShowAllRows(true);  // scrolled by a program: the reader's lines are all there
    SetFollowing(follow);
}

}  // namespace tv
