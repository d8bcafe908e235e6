#include <gtest/gtest.h>

#include "canmon/CandumpLog.h"
#include "canmon/StreamFrame.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

using testing::Bytes;

// One capture line and what becomes of it. utcOffset is in seconds and is subtracted: with 3600
// the second 1734178666 becomes 1734175066. A result other than Written goes with an empty line.
struct ExportCase {
    const char* name;
    const char* captureLine;
    std::int64_t utcOffset;
    CandumpExport result;
    const char* line;
};

// The leading :: is needed because tv::testing, the namespace of Bytes, would otherwise be found
// before GoogleTest's.
class CaptureToCandumpTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(CaptureToCandumpTest, ConvertsOneLine)
{
    const CandumpExportLine converted =
        CaptureLineToCandump(GetParam().captureLine, GetParam().utcOffset);
    EXPECT_EQ(converted.result, GetParam().result);
    EXPECT_EQ(converted.line, GetParam().line);
}

// A stream frame starts with its total size and ends with the low byte of the sum of the bytes
// before it. 06 A1 23 AA BB 2F has 6 bytes: A marks a standard frame, 123 is the identifier, AA BB
// the data, and the sum 0x22F leaves 2F. An extended frame has four identifier bytes instead of
// two. Day 45640 is 20071 days after 1 January 1970, hence 1734134400 s.
INSTANTIATE_TEST_SUITE_P(
    Lines, CaptureToCandumpTest,
    ::testing::Values(
        // 14 December 2024, 12:17:46.666657 (0.5123456789 of a day is 44266.666657 s)
        ExportCase{"Standard", "0045640.5123456789 0CA384C0C0000000E0FFFF91", 0,
                   CandumpExport::Written, "(1734178666.666657) can0 384#C0C0000000E0FFFF"},
        ExportCase{"LocalTimeAnHourAheadOfUtc", "0045640.5123456789 0CA384C0C0000000E0FFFF91\r",
                   3600, CandumpExport::Written, "(1734175066.666657) can0 384#C0C0000000E0FFFF"},
        ExportCase{"ExtendedWithoutData", "0045640.0000000000 0618FEF1000D", 0,
                   CandumpExport::Written, "(1734134400.000000) can0 18FEF100#"},
        ExportCase{"SmallStandardIdentifier", "0045640.0000000000 06A023AABB2E", 0,
                   CandumpExport::Written, "(1734134400.000000) can0 023#AABB"},
        ExportCase{"ServiceFrameLeftOut", "0045640.0000000000 0AAFFF23666D730D0A38", 0,
                   CandumpExport::Service, ""},
        ExportCase{"BadChecksum", "0045640.0000000000 06A123AABB2E", 0,
                   CandumpExport::NotAFrame, ""},
        ExportCase{"LengthByteNotTheSize", "0045640.0000000000 07A123AABB2F", 0,
                   CandumpExport::NotAFrame, ""},
        // 11 data bytes fit a stream frame but no CAN frame
        ExportCase{"MoreThanEightDataBytes", "0045640.0000000000 0FA1230102030405060708090A0B15",
                   0, CandumpExport::NotAFrame, ""},
        // the mark byte C3 would make identifier 0x23A4, which no 11-bit frame has
        ExportCase{"StandardIdentifierBeyond11Bits",
                   "0045640.5123456789 0CC3A480C0000000E0FFFF91", 0, CandumpExport::NotAFrame, ""},
        ExportCase{"ExtendedIdentifierBeyond29Bits", "0045640.5123456789 0621A3AABB2F", 0,
                   CandumpExport::NotAFrame, ""},
        ExportCase{"NoTimestamp", "x045640.0000000000 06A123AABB2F", 0,
                   CandumpExport::NotAFrame, ""},
        ExportCase{"NotHex", "0045640.0000000000 hello world", 0, CandumpExport::NotAFrame,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The width of the identifier tells the kinds apart, three digits for standard and eight for
// extended. Seconds are padded to ten digits.
TEST(CandumpLog, FormatsStreamFramesAsTheLinuxToolsDo)
{
    const std::string standard = BuildStreamFrame(false, 0x7FF, "\x01");
    const std::string extended = BuildStreamFrame(true, 0x1FFFFFFF, std::string(8, '\xAB'));
    EXPECT_EQ(FormatCandumpLine(5, standard), "(0000000000.000005) can0 7FF#01");
    EXPECT_EQ(FormatCandumpLine(1'700'000'000'123'456, extended, "vcan1"),
              "(1700000000.123456) vcan1 1FFFFFFF#ABABABABABABABAB");
    // A negative time is held at zero, so no minus sign gets into the log.
    EXPECT_EQ(FormatCandumpLine(-1, standard), "(0000000000.000000) can0 7FF#01");
    EXPECT_EQ(FormatCandumpLine(0, Bytes("0AAFFF23666D730D0A38")), "");  // service frame
    EXPECT_EQ(FormatCandumpLine(0, Bytes("05A1230000")), "");            // bad checksum
    EXPECT_EQ(FormatCandumpLine(0, ""), "");
}

// kind separates broken text (Bad) from a well-formed line that has no stream frame to play
// (NotPlayable), such as a remote request. micros counts for Frame only.
struct ParseCase {
    const char* name;
    const char* line;
    CandumpLineKind kind;
    const char* frame;  // the stream frame, as hexadecimal pairs
    std::int64_t micros;
};

class ParseCandumpTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCandumpTest, GivesTheStreamFrame)
{
    const CandumpLine parsed = ParseCandumpLine(GetParam().line);
    EXPECT_EQ(parsed.kind, GetParam().kind);
    // For lines that are no Frame the table has an empty text here, so no partial frame may be
    // left in the result.
    EXPECT_EQ(parsed.frame, Bytes(GetParam().frame));
    if (parsed.kind == CandumpLineKind::Frame) {
        EXPECT_EQ(parsed.unixMicros, GetParam().micros);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCandumpTest,
    ::testing::Values(
        ParseCase{"Standard", "(1734178666.666657) can0 384#C0C0000000E0FFFF",
                  CandumpLineKind::Frame, "0C A3 84 C0 C0 00 00 00 E0 FF FF 91",
                  1734178666666657},
        ParseCase{"ExtendedLowerCaseWithDots", "(1.5) vcan0 18fef100#aa.bb\r",
                  CandumpLineKind::Frame, "08 18 FE F1 00 AA BB 74", 1500000},
        ParseCase{"ExtendedNoData", "(0000000000.000001) can1 00000123#",
                  CandumpLineKind::Frame, "06 00 00 01 23 2A", 1},
        ParseCase{"TrailingFlags", "(10.000000) can0 123#AABB R", CandumpLineKind::Frame,
                  "06 A1 23 AA BB 2F", 10000000},
        ParseCase{"Blank", " \t\r", CandumpLineKind::Blank, "", 0},
        ParseCase{"Empty", "", CandumpLineKind::Blank, "", 0},
        ParseCase{"Remote", "(1.000000) can0 123#R", CandumpLineKind::NotPlayable, "", 0},
        ParseCase{"FlexibleDataRate", "(1.000000) can0 123##1AABB", CandumpLineKind::NotPlayable,
                  "", 0},
        ParseCase{"StandardWithoutData", "(1.000000) can0 123#", CandumpLineKind::NotPlayable,
                  "", 0},
        ParseCase{"ServiceIdentifier", "(1.000000) can0 00000FFF#236D",
                  CandumpLineKind::Service, "", 0},
        ParseCase{"NineDataBytes", "(1.000000) can0 123#010203040506070809", CandumpLineKind::Bad,
                  "", 0},
        ParseCase{"StandardIdentifierTooLarge", "(1.000000) can0 800#01", CandumpLineKind::Bad,
                  "", 0},
        ParseCase{"ExtendedIdentifierTooLarge", "(1.000000) can0 20000000#01",
                  CandumpLineKind::Bad, "", 0},
        ParseCase{"FourDigitIdentifier", "(1.000000) can0 0123#01", CandumpLineKind::Bad, "", 0},
        ParseCase{"OddData", "(1.000000) can0 123#ABC", CandumpLineKind::Bad, "", 0},
        ParseCase{"NoInterface", "(1.000000) 123#01", CandumpLineKind::Bad, "", 0},
        ParseCase{"NoSpaceAfterTime", "(1.000000)can0 123#01", CandumpLineKind::Bad, "", 0},
        ParseCase{"NoTimeFraction", "(1) can0 123#01", CandumpLineKind::Bad, "", 0},
        ParseCase{"HugeSeconds", "(99999999999999999999.0) can0 123#01", CandumpLineKind::Bad,
                  "", 0},
        ParseCase{"Unclosed", "(1.000000 can0 123#01", CandumpLineKind::Bad, "", 0},
        ParseCase{"CaptureLine", "0045640.5123456789 0CA384C0C0000000E0FFFF91",
                  CandumpLineKind::Bad, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CandumpLog, AFrameRoundTrips)
{
    // Extended identifier 0 must be written as 00000000 to come back as extended. The standard
    // frames carry at least one byte because a standard line without data is not playable.
    for (const std::string& frame :
         {BuildStreamFrame(false, 0x001, std::string(1, '\0')),
          BuildStreamFrame(false, 0x7FF, "12345678"),
          BuildStreamFrame(true, 0x0, ""), BuildStreamFrame(true, 0x1FFFFFFF, "1234")}) {
        const CandumpLine back = ParseCandumpLine(FormatCandumpLine(42, frame));
        EXPECT_EQ(back.kind, CandumpLineKind::Frame);
        EXPECT_EQ(back.frame, frame);
        EXPECT_EQ(back.unixMicros, 42);
    }
}

TEST(CandumpLog, ConvertsAWholeCaptureFile)
{
    std::string out;
    // The blank line is not counted: five lines give two written, one service and one that is no
    // frame. The last has no line end and is converted all the same.
    const CandumpExportCounts counts = CaptureTextToCandump(
        "0045640.0000000000 06A123AABB2F\r\n"
        "0045640.0000000000 0AAFFF23666D730D0A38\r\n"
        "\r\n"
        "garbage\r\n"
        "0045640.0000115741 0618FEF1000D",  // 1.0000022 s later, no line end
        0, out);
    EXPECT_EQ(out, "(1734134400.000000) can0 123#AABB\n(1734134401.000002) can0 18FEF100#\n");
    EXPECT_EQ(counts.written, 2);
    EXPECT_EQ(counts.service, 1);
    EXPECT_EQ(counts.notFrames, 1);
}

struct SummaryCase {
    CandumpExportCounts counts;
    const char* text;
};

TEST(CandumpLog, TheExportSummaryCountsInWholeWords)
{
    const SummaryCase cases[] = {
        {{4, 1, 0}, "4 frames saved to\r\n/tmp/dump.log\r\n1 service frame and 0 lines that are no "
                    "CAN frame were left out."},
        {{1, 2, 1}, "1 frame saved to\r\n/tmp/dump.log\r\n2 service frames and 1 line that is no "
                    "CAN frame were left out."},
        {{0, 0, 3}, "0 frames saved to\r\n/tmp/dump.log\r\n0 service frames and 3 lines that are "
                    "no CAN frame were left out."},
    };
    for (const SummaryCase& c : cases)
        EXPECT_EQ(CandumpExportSummary(c.counts, "/tmp/dump.log"), c.text);
}

TEST(CandumpLog, RecognisesALogByItsFirstLine)
{
    // Blank lines are passed over and the first other line decides, so a candump line further down
    // does not help. The bracket must be its first character, but the line need not be complete.
    EXPECT_TRUE(LooksLikeCandumpLog("(1.000000) can0 123#01\n"));
    EXPECT_TRUE(LooksLikeCandumpLog("\r\n  \n(1.0"));
    EXPECT_FALSE(LooksLikeCandumpLog("0045640.0000000000 06A123AABB2F\r\n(1.0) can0 123#01"));
    EXPECT_FALSE(LooksLikeCandumpLog(" (1.000000) can0 123#01"));
    EXPECT_FALSE(LooksLikeCandumpLog(""));
    EXPECT_FALSE(LooksLikeCandumpLog("\n\n"));
}

TEST(CandumpLog, CaptureTimestampsInMicroseconds)
{
    // The form is seven day digits, a point and ten fraction digits. Zero is a valid time and must
    // stay distinct from the failure result.
    EXPECT_EQ(CaptureLineMicros("0000000.0000000000 06"), 0);
    EXPECT_EQ(CaptureLineMicros("0000001.5000000000"), 86'400'000'000 + 43'200'000'000);
    EXPECT_EQ(CaptureLineMicros("0000000.9999999999"), 86'399'999'991);  // 8.64 us a unit
    EXPECT_FALSE(CaptureLineMicros("000000.50000000000"));
    EXPECT_FALSE(CaptureLineMicros("0000000,0000000000"));
    EXPECT_FALSE(CaptureLineMicros("0000000.000000000"));
}

}  // namespace
}  // namespace tv
