#include <gtest/gtest.h>

#include "canmon/PlayLine.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

struct PlayCase {
    const char* line;
    PlayLineKind kind;
    const char* bytes;
};

class PlayLineTest : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayLineTest, GivesTheBytesAfterTheTimestamp)
{
    const PlayLine result = ParsePlayLine(GetParam().line);
    EXPECT_EQ(result.kind, GetParam().kind);
    EXPECT_EQ(result.bytes, testing::Bytes(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayLineTest,
    ::testing::Values(
        PlayCase{"0045640.5123456789 0CA384C0C0000000E0FFFF91", PlayLineKind::Frame,
                 "0C A3 84 C0 C0 00 00 00 E0 FF FF 91"},
        // the timestamp is skipped whatever it holds; lower-case digits are read too
        PlayCase{"any nineteen chars 06a123aabb2f", PlayLineKind::Frame, "06 A1 23 AA BB 2F"},
        // a single character left over is ignored, also when it is no digit
        PlayCase{"0045640.5123456789 06A123AABB2F7", PlayLineKind::Frame, "06 A1 23 AA BB 2F"},
        PlayCase{"0045640.5123456789 06A1x", PlayLineKind::Frame, "06 A1"},
        // the CR of a CR LF line end
        PlayCase{"0045640.5123456789 06A123AABB2F\r", PlayLineKind::Frame, "06 A1 23 AA BB 2F"},
        // 20 characters or fewer send nothing
        PlayCase{"", PlayLineKind::Nothing, ""},
        PlayCase{"0045640.5123456789", PlayLineKind::Nothing, ""},
        PlayCase{"0045640.5123456789 ", PlayLineKind::Nothing, ""},
        PlayCase{"0045640.5123456789 0", PlayLineKind::Nothing, ""},
        // not a capture line
        PlayCase{"0045640.5123456789 06 A1 23", PlayLineKind::NotHex, ""},
        PlayCase{"This is not a capture file at all", PlayLineKind::NotHex, ""}));

}  // namespace
}  // namespace tv
