#include <gtest/gtest.h>

#include "canmon/BusReport.h"

namespace tv {
namespace {

struct ReportCase {
    // Two hex digits and a space per byte: 11, the state, then the CAN1 rate and the ORVEXpad
    // rate, two bytes each with the high byte first. "11 05 01 F4 00 FA " is state 5 with 0x01F4 =
    // 500K on CAN1 and 0x00FA = 250K on ORVEXpad.
    const char* payload;
    const char* text;  // nullptr: the text stays as it is
    bool playAllowed;
};

class BusReportTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(BusReportTest, GivesTheTextAndWhetherPlaybackIsAllowed)
{
    const ReportCase& c = GetParam();
    const BusReport report = EvaluateBusReport(c.payload);
    EXPECT_TRUE(report.isReport);
    // A null pointer cannot be compared as a string, so it is handled apart and demands an empty
    // optional. In the other branch value_or turns a missing text into a plain mismatch rather
    // than an exception.
    if (c.text == nullptr)
        EXPECT_FALSE(report.text.has_value());
    else
        EXPECT_EQ(report.text.value_or("(none)"), c.text);
    EXPECT_EQ(report.playAllowed, c.playAllowed);
}

INSTANTIATE_TEST_SUITE_P(
    States, BusReportTest,
    ::testing::Values(
        ReportCase{"11 00 00 00 00 00 ",
                   "No CAN data detected! Connected on CAN1 wires in read-write mode with play "
                   "feature available.",
                   true},
        ReportCase{"11 01 01 F4 00 FA ",
                   "500K CAN Network detected on CAN1 wires! Connected on CAN1 wires in read-only "
                   "mode. Play feature is not available.",
                   false},
        // the high bits of byte 2 are ignored
        ReportCase{"11 F2 00 7D 00 00 ",
                   "125K CAN Node detected on CAN1 wires! Connected on CAN1 wires in read-write "
                   "mode. Play feature is not available.",
                   false},
        ReportCase{"11 04 01 F4 00 FA ",
                   "250K CAN Network detected on ORVEXpad! Connected on ORVEXpad in read-only "
                   "mode. Play feature is not available.",
                   false},
        ReportCase{"11 08 01 F4 00 FA ",
                   "250K CAN Node detected on ORVEXpad! Unable to provide ACK slot on ORVEXpad, "
                   "please connect with CAN1 wires.",
                   false},
        ReportCase{"11 05 01 F4 00 FA ",
                   "250K CAN Network detected on ORVEXpad and 500K CAN Network detected on CAN1 "
                   "wires! Connected on CAN1 wires in read-only mode. Play feature is not "
                   "available.",
                   false},
        ReportCase{"11 06 01 F4 00 FA ",
                   "250K CAN Network detected on ORVEXpad and 500K CAN Node detected on CAN1 "
                   "wires! Connected on CAN1 wires in read-write mode. Play feature is not "
                   "available.",
                   false},
        ReportCase{"11 09 01 F4 00 FA ",
                   "250K CAN Node detected on ORVEXpad and 500K CAN Network detected on CAN1 "
                   "wires! Connected on CAN1 wires in read-only mode. Play feature is not "
                   "available.",
                   false},
        ReportCase{"11 0A 01 F4 00 FA ",
                   "250K CAN Node detected on ORVEXpad and 500K CAN Node detected on CAN1 wires! "
                   "Connected on CAN1 wires in read-write mode. Play feature is not available.",
                   false},
        // states outside the table say what the device reported, and allow playback
        ReportCase{"11 03 01 F4 00 FA ",
                   "The device reported a CAN state this program does not know (state byte 03, "
                   "report 11 03 01 F4 00 FA). Play feature is available.",
                   true},
        ReportCase{"11 0F 01 F4 00 FA ",
                   "The device reported a CAN state this program does not know (state byte 0F, "
                   "report 11 0F 01 F4 00 FA). Play feature is available.",
                   true},
        ReportCase{"11 B7 01 F4 00 FA 01 ",
                   "The device reported a CAN state this program does not know (state byte B7, "
                   "report 11 B7 01 F4 00 FA 01). Play feature is available.",
                   true},
        ReportCase{"11 0C ",
                   "The device reported a CAN state this program does not know (state byte 0C, "
                   "report 11 0C). Play feature is available.",
                   true},
        // bytes missing from a short payload read as zeros
        ReportCase{"11 09 01 F4 ",
                   "0K CAN Node detected on ORVEXpad and 500K CAN Network detected on CAN1 wires! "
                   "Connected on CAN1 wires in read-only mode. Play feature is not available.",
                   false},
        ReportCase{"11 01 ",
                   "0K CAN Network detected on CAN1 wires! Connected on CAN1 wires in read-only "
                   "mode. Play feature is not available.",
                   false},
        ReportCase{"11 ",
                   "No CAN data detected! Connected on CAN1 wires in read-write mode with play "
                   "feature available.",
                   true}));

TEST(BusReport, ReadOnlyWhereTheReportSaysSo)
{
    for (unsigned state = 0; state < 16; ++state) {
        char payload[] = "11 0? 00 FA 00 7D ";
        // Index 4 is the question mark, the low digit of the state byte: state 10 makes the
        // payload "11 0A 00 FA 00 7D ".
        payload[4] = "0123456789ABCDEF"[state];
        const BusReport report = EvaluateBusReport(payload);
        // States such as 3 and F have no text, so the optional is tested before it is searched;
        // for them the flag must be false.
        const bool saysReadOnly =
            report.text && report.text->find("read-only mode") != std::string::npos;
        EXPECT_EQ(report.readOnly, saysReadOnly) << payload;
        // Naming the states as well catches a text and a flag that go wrong together.
        EXPECT_EQ(report.readOnly, state == 0x1 || state == 0x4 || state == 0x5 || state == 0x9)
            << payload;
    }
}

TEST(BusReport, OtherServiceFramesAreNoReport)
{
    for (const char* payload : {"", "23 66 6D 73 0D 0A ", "12 00 00 00 00 00 ", "1", "xx 00 "})
        EXPECT_FALSE(EvaluateBusReport(payload).isReport) << payload;
}

}  // namespace
}  // namespace tv
