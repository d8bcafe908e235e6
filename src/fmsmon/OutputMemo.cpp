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
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    lastLine_ += static_cast<std::uint64_t>(text.count(QLatin1Char('\n')));
    if (atEnd)
        bar->setValue(bar->maximum());
    if (DroppedLines() != droppedBefore)
        emit DroppedLinesChanged(DroppedLines());
}

void OutputMemo::ClearText()
{
    const bool hadDropped = DroppedLines() > 0;
    clear();
    ++lastLine_;
    firstLineSinceClear_ = lastLine_;
    if (hadDropped)
        emit DroppedLinesChanged(0);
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
