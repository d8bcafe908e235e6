#include "fmsmon/OutputMemo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace tv {

OutputMemo::OutputMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // An undo history of a read-only log would only grow.
    setUndoRedoEnabled(false);
    // The line still arriving is a block of its own.
    setMaximumBlockCount(LineLimit + 1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void OutputMemo::AppendText(const QString& text)
{
    if (text.isEmpty())
        return;
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const std::uint64_t droppedBefore = DroppedLines();
    QString bounded;
    bounded.reserve(text.size());
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        while (from < end) {
            if (lineLength_ == LineLengthLimit) {
                bounded += QLatin1Char('\n');
                lineLength_ = 0;
            }
            const qsizetype take = std::min(LineLengthLimit - lineLength_, end - from);
            bounded += QStringView(text).mid(from, take);
            lineLength_ += take;
            from += take;
        }
        if (lineEnd >= 0) {
            bounded += QLatin1Char('\n');
            lineLength_ = 0;
            from = lineEnd + 1;
        }
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(bounded);
    lastLine_ += static_cast<std::uint64_t>(bounded.count(QLatin1Char('\n')));
    while (document()->characterCount() > CharacterLimit && document()->blockCount() > 1) {
        QTextCursor first(document());
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    if (atEnd)
        bar->setValue(bar->maximum());
    if (DroppedLines() != droppedBefore)
        Q_EMIT DroppedLinesChanged(DroppedLines());
}

void OutputMemo::ClearText()
{
    const bool hadDropped = DroppedLines() > 0;
    clear();
    lineLength_ = 0;
    ++lastLine_;
    firstLineSinceClear_ = lastLine_;
    if (hadDropped)
        Q_EMIT DroppedLinesChanged(0);
}

QStringList OutputMemo::Lines() const
{
    QStringList lines;
    lines.reserve(blockCount());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        lines << block.text();
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

std::uint64_t OutputMemo::DroppedLines() const
{
    return lastLine_ - firstLineSinceClear_ + 1 - static_cast<std::uint64_t>(blockCount());
}

std::uint64_t OutputMemo::Mark() const
{
    // A line in progress began before the mark; an empty last line has not begun yet.
    return document()->lastBlock().length() <= 1 ? lastLine_ : lastLine_ + 1;
}

std::vector<std::string> OutputMemo::LinesSince(std::uint64_t mark) const
{
    std::vector<std::string> lines;
    std::uint64_t line = lastLine_;
    QTextBlock block = document()->lastBlock();
    if (block.length() <= 1 && block.previous().isValid()) {
        block = block.previous();
        --line;
    }
    for (; block.isValid() && line >= mark; block = block.previous(), --line) {
        lines.push_back(block.text().toLatin1().toStdString());
        if (line == 0)
            break;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

}  // namespace tv
