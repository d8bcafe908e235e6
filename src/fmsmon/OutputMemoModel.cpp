#include "fmsmon/OutputMemoModel.h"

#include <algorithm>

namespace tv {

OutputMemoModel::OutputMemoModel(std::size_t limit, QObject* parent)
    : QAbstractListModel(parent), rows_(limit)
{
    rows_.PushBack(std::string());
}

int OutputMemoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Shown();
}

QModelIndex OutputMemoModel::index(int row, int column, const QModelIndex& parent) const
{
    return row >= 0 && row < Shown() && column == 0 && !parent.isValid() ? createIndex(row, 0)
                                                                         : QModelIndex();
}

QVariant OutputMemoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Shown())
        return {};
    if (role == Qt::SizeHintRole && metrics_)
        return QSize(widestPixels_ + 2 * metrics_->averageCharWidth(), metrics_->height() + 2);
    if (role != Qt::DisplayRole)
        return {};
    const std::string& row = Row(hidden_ + index.row());
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

int OutputMemoModel::Append(const std::string& toLast, std::vector<std::string>& added,
                            bool keepShown)
{
    if (!toLast.empty()) {
        rows_.Back() += toLast;
        characters_ += static_cast<qsizetype>(toLast.size());
        Widen(rows_.Back());
        const QModelIndex last = index(Shown() - 1);
        Q_EMIT dataChanged(last, last, {Qt::DisplayRole});
    }
    const int dropped = Overflow(added.size());
    if (keepShown) {
        Shift(added.begin(), added.end());
        return dropped;
    }
    const std::size_t room = rows_.Limit() - rows_.Size();
    const auto split = added.begin() + static_cast<std::ptrdiff_t>(std::min(room, added.size()));
    Insert(added.begin(), split);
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
        // The line that goes is the oldest; in a memo not yet full, the line the last row showed
        // waits for its row again.
        if (rows_.Size() == rows_.Limit())
            characters_ -= static_cast<qsizetype>(rows_[0].size()) + 1;
        else
            ++hidden_;
        characters_ += static_cast<qsizetype>(from->size()) + 1;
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
    Q_EMIT dataChanged(index(0), index(Shown() - 1), {Qt::DisplayRole});
}

void OutputMemoModel::DropFront(int count)
{
    const auto pop = [this] {
        characters_ -= static_cast<qsizetype>(rows_[0].size()) + 1;
        rows_.PopFront();
    };
    for (; count > 0 && hidden_ > 0; --count, --hidden_)
        pop();
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    for (int i = 0; i < count; ++i)
        pop();
    endRemoveRows();
}

int OutputMemoModel::ShowAll()
{
    const int shown = hidden_;
    if (shown == 0)
        return 0;
    beginInsertRows(QModelIndex(), 0, shown - 1);
    hidden_ = 0;
    endInsertRows();
    return shown;
}

void OutputMemoModel::ClearRows()
{
    beginResetModel();
    rows_.Clear();
    rows_.PushBack(std::string());
    hidden_ = 0;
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

}  // namespace tv
