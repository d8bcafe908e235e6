#include "fmsmon/OutputMemo.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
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

void OutputMemoModel::Append(const std::string& toLast, std::vector<std::string>& added)
{
    if (!toLast.empty()) {
        rows_.Back() += toLast;
        characters_ += static_cast<qsizetype>(toLast.size());
        Widen(rows_.Back());
        const QModelIndex last = index(Rows() - 1);
        Q_EMIT dataChanged(last, last, {Qt::DisplayRole});
    }
    if (added.empty())
        return;
    beginInsertRows(QModelIndex(), Rows(), Rows() + static_cast<int>(added.size()) - 1);
    for (std::string& row : added) {
        characters_ += static_cast<qsizetype>(row.size()) + 1;
        Widen(row);
        rows_.PushBack(std::move(row));
    }
    endInsertRows();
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

OutputMemo::OutputMemo(QWidget* parent) : QListView(parent), model_(new OutputMemoModel(this))
{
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
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UserMoved(); });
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
    int dropped = 0;
    // In batches that fit the ring, so that no row leaves it unannounced to the view.
    std::vector<std::string> none;
    const int widestBefore = model_->Widest();
    model_->Append(toLast, none);
    for (std::size_t at = 0; at < added.size();) {
        const std::size_t batch = std::min<std::size_t>(added.size() - at, LineLimit);
        const int excess = model_->Rows() + static_cast<int>(batch) - (LineLimit + 1);
        if (excess > 0) {
            model_->DropFront(excess);
            dropped += excess;
        }
        std::vector<std::string> rows(std::make_move_iterator(added.begin() + at),
                                      std::make_move_iterator(added.begin() + at + batch));
        model_->Append(std::string(), rows);
        at += batch;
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

    ++ownScroll_;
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
