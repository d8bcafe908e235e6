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

// ParsePlayLine skips 19 characters and pairs up hex digits. It looks at neither the length byte
// nor the checksum, which is why the two bytes 06 A1 still count as a frame here; those checks
// belong to ReadPlayFileLine.
TEST_P(PlayLineTest, GivesTheBytesAfterTheTimestamp)
{
    const PlayLine result = ParsePlayLine(GetParam().line);
    EXPECT_EQ(result.kind, GetParam().kind);
    EXPECT_EQ(result.bytes, testing::Bytes(GetParam().bytes));
}

// In the line with spaces between its bytes, the text after the timestamp pairs up as "06", " A",
// "1 ", "23". The second pair is no number, and the result then holds no bytes at all, not even
// the 06 already read.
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

struct PlayFileCase {
    // Becomes the last part of the test's name through the lambda under the table, so it has to be
    // unique there and made of letters and digits.
    const char* name;
    PlayFormat format;
    const char* line;
    PlayFileLineKind kind;
    const char* frame;
    // The frame's time in microseconds. A capture timestamp counts days: 1.5 days are 129,600 s,
    // hence 129'600'000'000. A candump time counts seconds, so 2.000001 gives 2'000'001. It is
    // empty when the timestamp is unreadable, which does not stop the frame, and when there is no
    // frame.
    std::optional<std::int64_t> micros;
};

class PlayFileLineTest : public ::testing::TestWithParam<PlayFileCase> {};

TEST_P(PlayFileLineTest, WritesOnlyValidFrames)
{
    const PlayFileLine result = ReadPlayFileLine(GetParam().format, GetParam().line);
    EXPECT_EQ(result.kind, GetParam().kind);
    EXPECT_EQ(result.frame, testing::Bytes(GetParam().frame));
    EXPECT_EQ(result.micros, GetParam().micros);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PlayFileLineTest,
    ::testing::Values(
        PlayFileCase{"CaptureLine", PlayFormat::Capture, "0000001.5000000000 06A123AABB2F\r",
                     PlayFileLineKind::Frame, "06 A1 23 AA BB 2F", 129'600'000'000},
        // the timestamp plays no part in what is written
        PlayFileCase{"CaptureLineOddTimestamp", PlayFormat::Capture,
                     "any nineteen chars 06A123AABB2F", PlayFileLineKind::Frame,
                     "06 A1 23 AA BB 2F", std::nullopt},
        PlayFileCase{"ShortLine", PlayFormat::Capture, "0045640.5123456789 0",
                     PlayFileLineKind::Nothing, "", std::nullopt},
        PlayFileCase{"NotHex", PlayFormat::Capture, "0045640.5123456789 06 A1 23",
                     PlayFileLineKind::Skipped, "", std::nullopt},
        PlayFileCase{"BadChecksum", PlayFormat::Capture, "0045640.5123456789 06A123AABB2E",
                     PlayFileLineKind::Skipped, "", std::nullopt},
        PlayFileCase{"LengthByteNotTheSize", PlayFormat::Capture,
                     "0045640.5123456789 06A123AABB2F06A123AABB2F", PlayFileLineKind::Skipped,
                     "", std::nullopt},
        PlayFileCase{"CandumpLine", PlayFormat::Candump, "(2.000001) can0 123#AABB",
                     PlayFileLineKind::Frame, "06 A1 23 AA BB 2F", 2'000'001},
        PlayFileCase{"CandumpBlank", PlayFormat::Candump, "\r", PlayFileLineKind::Nothing, "",
                     std::nullopt},
        PlayFileCase{"CandumpRemote", PlayFormat::Candump, "(2.000001) can0 123#R",
                     PlayFileLineKind::Skipped, "", std::nullopt},
        PlayFileCase{"CaptureLineInACandumpLog", PlayFormat::Candump,
                     "0045640.5123456789 06A123AABB2F", PlayFileLineKind::Skipped, "",
                     std::nullopt},
        // the device's own bus report, and the service identifier in 29 bits: not sent back
        PlayFileCase{"CaptureServiceFrame", PlayFormat::Capture,
                     "0045640.5123456789 0AAFFF110000000000C9\r", PlayFileLineKind::Service, "",
                     std::nullopt},
        PlayFileCase{"CaptureTwentyNineBitServiceFrame", PlayFormat::Capture,
                     "0045640.5123456789 0700000FFF1126", PlayFileLineKind::Service, "",
                     std::nullopt},
        PlayFileCase{"CandumpServiceIdentifier", PlayFormat::Candump,
                     "(1.000000) can0 00000FFF#236D", PlayFileLineKind::Service, "",
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    const char* text;
    std::optional<PlayFormat> format;
};

class PlayFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The frames decide, not the first line.
TEST_P(PlayFormatTest, TheFirstFrameDecides)
{
    EXPECT_EQ(DetectPlayFormat(GetParam().text), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayFormatTest,
    ::testing::Values(
        FormatCase{"Candump", "(1.000000) can0 123#01\n", PlayFormat::Candump},
        FormatCase{"Capture", "0045640.5123456789 06A123AABB2F\r\n", PlayFormat::Capture},
        FormatCase{"CandumpUnderAHeading",
                   "Recorded on the test bench\n\n(1.000000) can0 123#01\n", PlayFormat::Candump},
        FormatCase{"CaptureUnderAHeading",
                   "Capture of 15/12/2026\r\n0045640.5123456789 06A123AABB2F\r\n",
                   PlayFormat::Capture},
        FormatCase{"CaptureUnderAParenthesis",
                   "(bench 2)\r\n0045640.5123456789 06A123AABB2F\r\n", PlayFormat::Capture},
        FormatCase{"CandumpAfterABadCaptureLine",
                   "0045640.5123456789 06A123AABB2E\n(1.000000) can0 123#01", PlayFormat::Candump},
        // the bus report heads every capture the program makes
        FormatCase{"CaptureUnderItsBusReport",
                   "0045640.5123456789 0AAFFF110000000000C9\r\n"
                   "0045640.5123456789 06A123AABB2F\r\n",
                   PlayFormat::Capture},
        FormatCase{"Empty", "", std::nullopt},
        FormatCase{"TextOnly", "no frames here\r\n\r\nnor here\r\n", std::nullopt},
        FormatCase{"RemoteFramesOnly", "(1.000000) can0 123#R\n(1.1) can0 124#R\n",
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Read in order, the lines above the first frame are no frames, blank lines are nothing, and
// after the first frame the lines are read in its format alone.
TEST(PlayFormat, LinesReadInOrderTakeTheFormatOfTheFirstFrame)
{
    // Passed by reference and still empty: ReadPlayFileLine fills it at the first valid frame.
    std::optional<PlayFormat> format;
    EXPECT_EQ(ReadPlayFileLine(format, "Recorded on the test bench\r").kind,
              PlayFileLineKind::Skipped);
    EXPECT_EQ(ReadPlayFileLine(format, " \r").kind, PlayFileLineKind::Nothing);
    EXPECT_EQ(format, std::nullopt);
    const PlayFileLine first = ReadPlayFileLine(format, "(2.000001) can0 123#AABB\r");
    EXPECT_EQ(first.kind, PlayFileLineKind::Frame);
    EXPECT_EQ(first.frame, testing::Bytes("06 A1 23 AA BB 2F"));
    EXPECT_EQ(first.micros, 2'000'001);
    EXPECT_EQ(format, PlayFormat::Candump);
    // This line would be a valid frame in a capture file. It is skipped only because the format is
    // already settled, so a mixed file does not switch format halfway.
    EXPECT_EQ(ReadPlayFileLine(format, "0045640.5123456789 06A123AABB2F").kind,
              PlayFileLineKind::Skipped);
    EXPECT_EQ(format, PlayFormat::Candump);
}

struct SkippedCase {
    std::int64_t notFrames;
    std::int64_t service;
    const char* text;
};

TEST(PlaySkipped, SaysWhatWasNotSentInWholeWords)
{
    const SkippedCase cases[] = {
        {0, 0, ""},
        {1, 0, "1 line of the play file is not a CAN frame and was not sent."},
        {2, 0, "2 lines of the play file are not CAN frames and were not sent."},
        {0, 1, "1 service frame of the play file was not sent: the device sent it about itself."},
        {3, 2,
         "3 lines of the play file are not CAN frames and were not sent.\r\n2 service frames of "
         "the play file were not sent: the device sent them about itself."},
    };
    for (const SkippedCase& c : cases)
        EXPECT_EQ(PlaySkippedText(c.notFrames, c.service), c.text)
            << c.notFrames << " " << c.service;
}

}  // namespace
}  // namespace tv
