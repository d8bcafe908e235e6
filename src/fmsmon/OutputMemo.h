#pragma once
// Memo2: the device's output as a list of lines, appended at the end and kept to its newest lines.
// A list over a ring of lines costs a line's text and little more; the view lays out only the rows
// it shows.
#include <QAbstractListModel>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

#include "fmsmon/LineRing.h"
#include "fmsmon/OutputOperations.h"

namespace tv {

// The memo's lines; the last row is the line still arriving (empty after a line end).
class OutputMemoModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit OutputMemoModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Without the base class's checks through the virtual rowCount: a list view asks for the
    // index of every row each time it lays them out.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::string& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int Rows() const { return static_cast<int>(rows_.Size()); }
    qsizetype Characters() const { return characters_; }
    // Continues the last row and adds `added` rows after it, all already bounded in length. Once
    // the memo holds its limit, each added row drops the oldest; returns how many dropped.
    int Append(const std::string& toLast, std::vector<std::string>& added);
    // The rows Append would drop for `adding` more.
    int Overflow(std::size_t adding) const;
    void DropFront(int count);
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
    int widest_ = 0;        // characters of the longest row
    int widestPixels_ = 0;  // and its width
    std::optional<QFontMetrics> metrics_;
    qsizetype characters_ = 1;  // each row with its line end, as a text document counts
};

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

class OutputMemo : public QListView, public OutputLines {
    Q_OBJECT
public:
    // A long drive must not make the memo grow without end: the newest complete lines kept.
    static constexpr int LineLimit = 100000;
    // A device that never ends its line must not grow one line without end either: a longer line
    // is broken into lines of this length. Frame lines are a few hundred characters.
    static constexpr qsizetype LineLengthLimit = 4096;
    // And all lines together: the oldest go first, as with the line limit.
    static constexpr qsizetype CharacterLimit = 16 * 1024 * 1024;

    explicit OutputMemo(QWidget* parent = nullptr);

    // Continues the text where it ends; each '\n' starts a new line. Keeps the view at the end
    // while following, and on the lines the user reads otherwise.
    void AppendText(const QString& text);
    // Empties the memo; what arrives next starts a new line.
    void ClearText();
    // The lines as Save Log writes them: a text that ends with a line end has no empty last line.
    QStringList Lines() const;
    // All rows joined by '\n', the line still arriving last.
    QString toPlainText() const;
    int blockCount() const { return model_->Rows(); }
    qsizetype CharacterCount() const { return model_->Characters(); }
    // Lines dropped since the last clear to keep the newest LineLimit.
    std::uint64_t DroppedLines() const;

    // Following: the newest line stays in view. Scrolling up or selecting stops it.
    bool Following() const { return following_; }
    void Follow();
    // Selects the next (or previous) line containing `text` after the current one, wrapping
    // around; false when no line contains it.
    bool Find(const QString& text, bool backward = false);
    // The selected lines, one a line, for the clipboard.
    QString SelectedText() const;
    void CopySelection() const;

    std::uint64_t Mark() const override;
    std::vector<std::string> LinesSince(std::uint64_t mark) const override;

Q_SIGNALS:
    void DroppedLinesChanged(quint64 dropped);
    void FollowingChanged(bool following);
    void FindRequested();

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SetFollowing(bool following);
    void UserMoved();

    OutputMemoModel* model_;
    // Numbering of lines over the whole run: the last row is line lastLine_.
    std::uint64_t lastLine_ = 0;
    std::uint64_t firstLineSinceClear_ = 0;
    bool following_ = true;
    int ownScroll_ = 0;  // scrolling the memo does itself is not the user's
    bool shifting_ = false;
};

}  // namespace tv
