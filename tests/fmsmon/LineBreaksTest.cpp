/*
 * Checks that CR LF, a lone CR and a lone LF come out of LineBreaks as one LF, even when a chunk
 * edge splits the pair. The object remembers a closing CR from one Normalise call to the next
 * until Reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmsmon/LineBreaks.h"

namespace tv {
namespace {

struct BreakCase {
    const char* name;
    std::vector<std::string> chunks;
    std::string shown;
};

TEST(LineBreaks, EachKindOfLineEndEndsOneLine)
{
    // In the empty-lines case the first two chunks give two line ends apiece; the third gives one,
    // since its first LF completes the CR before it, so five in all.
    const BreakCase cases[] = {
        {"CR LF", {"T1,1\r\nT2,2\r\n"}, "T1,1\nT2,2\n"},
        {"lone CR", {"T1,1\rT2,2\r"}, "T1,1\nT2,2\n"},
        {"lone LF", {"T1,1\nT2,2\n"}, "T1,1\nT2,2\n"},
        {"CR LF split between chunks", {"T1,1\r", "\nT2,2\r", "\n"}, "T1,1\nT2,2\n"},
        {"a line split inside", {"T1,", "1\r\nT2", ",2\r\n"}, "T1,1\nT2,2\n"},
        {"empty lines kept", {"\r\n\r\n", "\r\r", "\n\n"}, "\n\n\n\n\n"},
        {"LF CR is two line ends", {"a\n\rb"}, "a\n\nb"},
        {"CR, then an empty chunk, then LF", {"a\r", "", "\nb"}, "a\nb"},
        {"other bytes unchanged", {std::string("\x00\xB0\t;\x1B", 5)},
         std::string("\x00\xB0\t;\x1B", 5)},
    };
    for (const BreakCase& c : cases) {
        LineBreaks breaks;
        std::string shown;
        for (const std::string& chunk : c.chunks)
            shown += breaks.Normalise(chunk);
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(LineBreaks, ResetForgetsAPendingCr)
{
    LineBreaks breaks;
    EXPECT_EQ(breaks.Normalise("a\r"), "a\n");
    breaks.Reset();
    // Without the Reset this LF would be taken as the rest of a CR LF and the result would be "b".
    EXPECT_EQ(breaks.Normalise("\nb"), "\nb");
}

}  // namespace
}  // namespace tv
