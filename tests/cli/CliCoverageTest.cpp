// tarnivolator-cli coverage: the FMS coverage of a capture file and of a candump log, and the
// files it refuses.
#include <QDir>
#include <QRegularExpression>

#include "canmon/FmsCoverage.h"
#include "canmon/StreamFrame.h"
#include "cli/CliFixture.h"
#include "support/HexBytes.h"

namespace tv::test {
namespace {

// A capture line: the day count since 1899 and the frame in hexadecimal.
std::string CaptureLine(const char* days, bool extended, std::uint32_t id, const char* dataHex)
{
    // Builds the frame with its length byte and checksum, as it travels on the link, so a capture
    // line holds more than the identifier and data.
    const std::string frame = BuildStreamFrame(extended, id, tv::testing::Bytes(dataHex));
    std::string hex;
    // Unsigned, because a byte such as 0xF3 would be negative in a signed char and index outside
    // the digits. It gives "F" from the high half, then "3" from the low.
    for (unsigned char c : frame) {
        const char digits[] = "0123456789ABCDEF";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return std::string(days) + " " + hex + "\r\n";
}

// The line of the report's table that starts with `message`, its blanks run together.
std::string TableRow(const std::string& report, const std::string& message)
{
    // The blank after the name keeps a longer name with the same start from matching. Joining the
    // blanks makes the comparison independent of the column widths.
    for (const std::string& line : Lines(report, "\n")) {
        if (line.rfind(message + " ", 0) == 0)
            return QString::fromStdString(line)
                .replace(QRegularExpression(" +"), " ")
                .toStdString();
    }
    // Returned as text, so that a failed comparison names the message that has no row.
    return "no row " + message;
}

using CliCoverageTest = CliFixture;

TEST_F(CliCoverageTest, ReportsACaptureFileByItsOwnTimestamps)
{
    // EEC1 every 0.0000002315 days (20.0016 ms), a bus report between, and a frame of no FMS
    // message.
    WriteFile(InFolder("capture.log"),
              "Orvex CAN capture\r\n" +
                  CaptureLine("0045640.5000000000", true, 0x0CF00400, "F37D961427 00F07D") +
                  CaptureLine("0045640.5000000100", false, 0xFFF, "110100FA0000") +
                  CaptureLine("0045640.5000002315", true, 0x0CF00401, "F37D961427 00F07D") +
                  CaptureLine("0045640.5000004630", true, 0x0CF00400, "F37DFF1427 00F07D") +
                  CaptureLine("0045640.5000004700", false, 0x3E8, "01"));
    const CliRun run = Run({"coverage", "capture.log"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = Lines(run.out, "\n");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "FMS coverage of capture.log");
    EXPECT_EQ(lines[1],
              "1 of " + std::to_string(ShippedFmsDatabase().Size()) + " FMS messages seen");
    // Five lines but four frames: the bus report with identifier FFF is not counted. The last
    // frame is 0.0000004700 days after the first, times 86400 is 0.0406 s. The frame with 3E8 is
    // the one of no FMS message.
    EXPECT_EQ(lines[2], "4 frames in 0.041 s, 1 of them of no FMS message");
    // Three frames, although one has identifier 0CF00401: the source address does not matter, only
    // the PGN F004. Two gaps over 40.003 ms give a mean of 20.0 ms.
    EXPECT_EQ(TableRow(run.out, "EEC1"), "EEC1 F004 3 20.0 20 seen, as often as the standard asks");
    EXPECT_EQ(TableRow(run.out, "CCVS"), "CCVS FEF1 0 - 100 not seen");
    // Bytes 3 and 4 are 14 27, so 0x2714 = 10004, times 0.125 is 1250.5 rpm. The widths are
    // compared here too, unlike in TableRow.
    EXPECT_NE(run.out.find("\n  EngineSpeed                       1250.5 rpm\n"), std::string::npos)
        << run.out;
    // Byte 2 is FF in the last EEC1 frame only; the two before it carry 96, which is 150 - 125 =
    // 25 %.
    EXPECT_NE(
        run.out.find("\n  ActualEnginePercentTorque         not available (in some frames)\n"),
        std::string::npos)
        << run.out;
}

TEST_F(CliCoverageTest, WritesTheCoverageOfACandumpLogAsCsv)
{
    WriteFile(InFolder("drive.log"),
              "(1436509052.000000) can0 18FEF100#FF0050FFFFFFFFFF\n"
              "(1436509052.100000) can0 18FEF100#FF0050FFFFFFFFFF\n"
              "(1436509052.120000) can0 0CF00400#F37D96142700F07D\n"
              "(1436509052.160000) can0 0CF00400#F37D96142700F07D\n"
              "(1436509052.200000) can0 18FEF100#FF0050FFFFFFFFFF\n");
    const CliRun run = Run({"coverage", "--csv", "drive.log"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // The header and one line for each message of the database, seen or not.
    ASSERT_EQ(lines.size(), 1u + ShippedFmsDatabase().Size());
    EXPECT_EQ(lines[0], "Message,PGN,Frames,First (s),Last (s),Mean period (ms),Standard period "
                        "(ms),Verdict,Newest values,Not available in every frame,Not available in "
                        "some frames");
    // Times count from the first frame of the log, so EEC1 begins at 0.120. Its two frames are 40
    // ms apart, twice the standard's 20. The verdict is quoted because it contains a comma.
    EXPECT_EQ(lines[1], "EEC1,F004,2,0.120,0.160,40.0,20,\"seen, slower than the standard's 20 "
                        "ms\",DriversDemandEnginePercentTorque: 0 %; ActualEnginePercentTorque: 25 "
                        "%; EngineSpeed: 1250.5 rpm,,");
    // Looked up by name, so the test does not depend on where the database places CCVS.
    const auto ccvs = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("CCVS,", 0) == 0; });
    ASSERT_NE(ccvs, lines.end());
    // The speed is in bytes 1 and 2: 00 50 is 0x5000 = 20480, divided by 256 is 80 km/h. The
    // switches are set to all ones in all three frames, so they stand in the "every frame" column
    // and the last column is empty.
    EXPECT_EQ(*ccvs, "CCVS,FEF1,3,0.000,0.200,100.0,100,\"seen, as often as the standard asks\","
                     "ParkingBrakeSwitch: not available; WheelBasedVehicleSpeed: 80 km/h; "
                     "CruiseControlActive: not available; BrakeSwitch: not available; "
                     "ClutchSwitch: not available; PTOGovernorState: not available,"
                     "ParkingBrakeSwitch; "
                     "CruiseControlActive; BrakeSwitch; ClutchSwitch; PTOGovernorState,");
}

TEST_F(CliCoverageTest, RefusesAFileThatCannotBeReadOrHoldsNoFrames)
{
    WriteFile(InFolder("notes.txt"), "shopping list\r\nmilk\r\n");
    ASSERT_TRUE(QDir(folder.path()).mkdir("logs"));
    // A path that does not exist, a folder, and a readable file without a frame: each has its own
    // reason in the error.
    const struct {
        const char* file;
        const char* error;
    } cases[] = {{"missing.log", "error: cannot read missing.log: no such file\n"},
                 {"logs", "error: cannot read logs: it is a folder\n"},
                 {"notes.txt",
                  "error: notes.txt holds no CAN frames (neither a capture file nor a candump "
                  "log)\n"}};
    for (const auto& c : cases) {
        const CliRun run = Run({"coverage", c.file});
        EXPECT_EQ(run.exitCode, 2) << c.file;
        // Nothing goes to standard output on a failure, so a redirected report stays empty.
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_EQ(run.err, c.error);
        EXPECT_TRUE(OneErrorLine(run.err));
    }
    // Leaving the file out ends with the same exit code, and the message points to the help.
    const CliRun none = Run({"coverage"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "error: coverage needs a file (see tarnivolator-cli --help)\n");
}

}  // namespace
}  // namespace tv::test
