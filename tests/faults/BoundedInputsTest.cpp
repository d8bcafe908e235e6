// What a device sends is kept within stated bounds however it sends it.
#include <gtest/gtest.h>

#include "fmsmon/OutputMemo.h"

namespace tv::test {
namespace {

// A device that never ends its line: the memo breaks it at the line length limit, and keeps
// every character.
TEST(OutputMemoBounds, ALineWithoutAnEndIsBrokenAndNothingIsLost)
{
    OutputMemo memo;
    for (int i = 0; i < 20; ++i)
        memo.AppendText(QString(1000, QLatin1Char('x')));
    memo.AppendText(QStringLiteral("\nend\n"));
    const QStringList lines = memo.Lines();
    const int whole = 20000 / OutputMemo::LineLengthLimit;
    ASSERT_EQ(lines.size(), whole + 2);
    for (int i = 0; i < whole; ++i)
        EXPECT_EQ(lines[i].size(), OutputMemo::LineLengthLimit) << i;
    EXPECT_EQ(lines[whole].size(), 20000 - whole * OutputMemo::LineLengthLimit);
    EXPECT_EQ(lines.last(), "end");
    EXPECT_EQ(memo.DroppedLines(), 0u);
    // A clear starts the count of the line again.
    memo.ClearText();
    memo.AppendText(QString(OutputMemo::LineLengthLimit, QLatin1Char('y')));
    memo.AppendText(QStringLiteral("z\n"));
    EXPECT_EQ(memo.Lines(), (QStringList{QString(OutputMemo::LineLengthLimit, QLatin1Char('y')),
                                         QStringLiteral("z")}));
}

// Long lines fill the memo long before the line limit: the oldest go, and are counted as dropped.
TEST(OutputMemoBounds, AllLinesTogetherStayWithinTheCharacterLimit)
{
    OutputMemo memo;
    const QString line = QString(OutputMemo::LineLengthLimit - 1, QLatin1Char('x')) + '\n';
    const int perChunk = 256;
    QString chunk;
    for (int i = 0; i < perChunk; ++i)
        chunk += line;
    const qsizetype chunks = OutputMemo::CharacterLimit / chunk.size() + 2;
    for (qsizetype i = 0; i < chunks; ++i)
        memo.AppendText(chunk);
    EXPECT_LE(memo.CharacterCount(), OutputMemo::CharacterLimit);
    EXPECT_GT(memo.CharacterCount(), OutputMemo::CharacterLimit - 2 * line.size());
    EXPECT_EQ(memo.DroppedLines() + static_cast<std::uint64_t>(memo.Lines().size()),
              static_cast<std::uint64_t>(chunks * perChunk));
}

}  // namespace
}  // namespace tv::test
