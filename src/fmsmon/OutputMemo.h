#pragma once
// Memo2: the device's output as a list of lines, appended at the end and kept to its newest lines.
// A list over a ring of lines costs a line's text and little more; the view lays out only the rows
// it shows.
#include <QListView>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <string>

#include "fmsmon/OutputMemoModel.h"
#include "fmsmon/OutputOperations.h"

namespace tv {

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SetFollowing(bool following);
    void UserMoved();
    // Gives the lines that arrived while following their rows, keeping the lines in view.
    void ShowAllRows(bool keepPlace = false);

    OutputMemoModel* model_;
    // Numbering of lines over the whole run: the last row is line lastLine_.
    std::uint64_t lastLine_ = 0;
    std::uint64_t firstLineSinceClear_ = 0;
    bool following_ = true;
    int ownScroll_ = 0;  // scrolling the memo does itself is not the user's
    bool shifting_ = false;
    // While following a memo taller than its view, arriving lines scroll the rows' texts and the
    // view's rows are added at the top once a second: adding rows makes the view lay out all of
    // them and repaint everything it shows.
    QTimer showAll_;
};

}  // namespace tv
