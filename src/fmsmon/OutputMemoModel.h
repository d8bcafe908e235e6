#pragma once
// The memo's lines as a list model over a ring: a line costs its text and little more.
#include <QAbstractListModel>
#include <QFontMetrics>
#include <optional>
#include <string>
#include <vector>

#include "fmsmon/LineRing.h"

namespace tv {

// The memo's lines; the last row is the line still arriving (empty after a line end).
class OutputMemoModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Keeps the newest `limit` lines, the line still arriving among them.
    OutputMemoModel(std::size_t limit, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Without the base class's checks through the virtual rowCount: a list view asks for the
    // index of every row each time it lays them out.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Every line kept, counted from the oldest, whether the view has its row yet or not.
    const std::string& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int Rows() const { return static_cast<int>(rows_.Size()); }
    // The view's rows are the newest Shown() lines; the Hidden() older ones wait for ShowAll.
    int Shown() const { return Rows() - hidden_; }
    int Hidden() const { return hidden_; }
    qsizetype Characters() const { return characters_; }
    // Continues the last line and adds `added` lines after it, all already bounded in length.
    // Once the memo holds its limit, each added line drops the oldest; returns how many dropped.
    // With `keepShown` the view keeps its number of rows and the older lines wait for ShowAll.
    int Append(const std::string& toLast, std::vector<std::string>& added, bool keepShown);
    // The lines Append would drop for `adding` more.
    int Overflow(std::size_t adding) const;
    void DropFront(int count);
    // Gives the waiting lines their rows at the top; returns how many.
    int ShowAll();
    int RowHeight() const { return metrics_ ? metrics_->height() + 2 : 0; }
    void ClearRows();
    // Every row is as wide as the longest since the last clear, so that one row's size stands for
    // all and a long line can still be scrolled to its end.
    void SetFont(const QFont& font);
    int Widest() const { return widest_; }

private:
    void Widen(const std::string& row);
    void Insert(std::vector<std::string>::iterator from, std::vector<std::string>::iterator to);
    void Shift(std::vector<std::string>::iterator from, std::vector<std::string>::iterator to);
    int PixelsOf(const std::string& row) const;

    LineRing<std::string> rows_;
    int hidden_ = 0;
    int widest_ = 0;        // characters of the longest row
    int widestPixels_ = 0;  // and its width
    std::optional<QFontMetrics> metrics_;
    qsizetype characters_ = 1;  // each row with its line end, as a text document counts
};

}  // namespace tv
