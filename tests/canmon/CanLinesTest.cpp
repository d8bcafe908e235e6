/*
 * Pins the text of two kinds of line built from a decoded stream frame: a row of the display list
 * and a capture line. Hex pairs go through TextsOf to DescribeStreamFrame, and the texts it fills
 * in are then combined with a local time by FormatDisplayLine, or their raw part by
 * FormatCaptureLine. CaptureTimestamp is also tested by itself for its day count and rounding, and
 * a time outside the calendar or the supported years must throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "canmon/CanLines.h"
#include "canmon/StreamFrame.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

StreamFrameTexts TextsOf(std::string_view hex)
{
    StreamFrameTexts texts;
    DescribeStreamFrame(testing::Bytes(hex), texts);
    return texts;
}

TEST(DisplayLine, HasTheColumnsOfTheList)
{
    // The leading 0E counts the whole frame, 14 bytes: itself, four identifier bytes, eight data
    // bytes and the checksum, which gives the 8 in the length column. The second frame's 06 leaves
    // no data.
    const LocalDateTime time{2024, 12, 14, 10, 11, 12, 345};
    EXPECT_EQ(FormatDisplayLine(time, TextsOf("0E 18 FE F1 00 00 11 22 33 44 55 66 77 F1")),
              "14-12-2024 10:11:12.345    29  18 FE F1 00   8   00 11 22 33 44 55 66 77 ");
    EXPECT_EQ(FormatDisplayLine({2025, 1, 2, 3, 4, 5, 6}, TextsOf("06 18 FE F1 00 0D")),
              "02-01-2025 03:04:05.006    29  18 FE F1 00   0   ");
    EXPECT_EQ(CanListHeader.size(), 53u);
}

struct StampCase {
    LocalDateTime time;
    const char* stamp;
};

class CaptureTimestampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(CaptureTimestampTest, CountsDaysExactly)
{
    EXPECT_EQ(CaptureTimestamp(GetParam().time), GetParam().stamp);
}

INSTANTIATE_TEST_SUITE_P(
    Times, CaptureTimestampTest,
    ::testing::Values(StampCase{{1899, 12, 30, 0, 0, 0, 0}, "0000000.0000000000"},
                      StampCase{{1900, 3, 1, 1, 0, 0, 0}, "0000061.0416666667"},
                      StampCase{{2000, 2, 29, 12, 0, 0, 0}, "0036585.5000000000"},
                      StampCase{{2024, 12, 14, 12, 17, 46, 667}, "0045640.5123456829"},
                      StampCase{{2024, 12, 14, 0, 0, 0, 1}, "0045640.0000000116"},
                      // the last millisecond of a day never rounds into the next day
                      StampCase{{2024, 12, 14, 23, 59, 59, 999}, "0045640.9999999884"},
                      StampCase{{9999, 12, 31, 0, 0, 0, 0}, "2958465.0000000000"}));

TEST(CaptureLine, IsTheTimestampASpaceAndTheRawText)
{
    const std::string line =
        FormatCaptureLine({2024, 12, 14, 12, 0, 0, 0},
                          TextsOf("0C A3 84 C0 C0 00 00 00 E0 FF FF 91").raw);
    // Noon is half a day, hence .5. Seven digits, the point, ten decimals and the space make up
    // the 19 characters of CaptureTimestampWidth.
    EXPECT_EQ(line, "0045640.5000000000 0CA384C0C0000000E0FFFF91");
    EXPECT_EQ(line.find("0CA3"), CaptureTimestampWidth);
}

TEST(CanLines, RefuseATimeOutOfRange)
{
    const StreamFrameTexts texts = TextsOf("06 A1 23 AA BB 2F");
    // Each entry breaks one limit, such as 29 February in a common year or the day before day 0.
    const LocalDateTime bad[] = {{2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0},
                                 {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 0, 0, 1000},
                                 {1899, 12, 29, 0, 0, 0, 0}, {10000, 1, 1, 0, 0, 0, 0}};
    for (const LocalDateTime& time : bad) {
        EXPECT_THROW(CaptureTimestamp(time), std::invalid_argument);
        EXPECT_THROW(FormatDisplayLine(time, texts), std::invalid_argument);
    }
}

}  // namespace
}  // namespace tv
