#pragma once
// Memo2: the device's output as plain text, appended in constant time and kept to its newest lines.
#include <QPlainTextEdit>
#include <QStringList>
#include <cstdint>

#include "fmsmon/OutputOperations.h"

namespace tv {

class OutputMemo : public QPlainTextEdit, public OutputLines {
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
    // when it was there.
    void AppendText(const QString& text);
    // Empties the memo; what arrives next starts a new line.
    void ClearText();
    // The lines as Save Log writes them: a text that ends with a line end has no empty last line.
    QStringList Lines() const;
    // Lines dropped since the last clear to keep the newest LineLimit.
    std::uint64_t DroppedLines() const;

    std::uint64_t Mark() const override;
    std::vector<std::string> LinesSince(std::uint64_t mark) const override;

Q_SIGNALS:
    void DroppedLinesChanged(quint64 dropped);

private:
    // Numbering of lines over the whole run: the last block is line lastLine_.
    std::uint64_t lastLine_ = 0;
    std::uint64_t firstLineSinceClear_ = 0;
    qsizetype lineLength_ = 0;  // of the line still arriving
};

}  // namespace tv
