// LOG mode: the stream of CAN frames, the bus report, frames from the program and the way out.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "DeviceDriver.h"
#include "canmon/StreamFrame.h"
#include "link/Protocol.h"
#include "sim/CanTraffic.h"

namespace tv::sim::test {
namespace {

struct Stream {
    std::vector<std::string> frames;
    std::size_t badBytes = 0;
    std::size_t leftOver = 0;
};

// Splits the device's stream into frames, checking each checksum.
Stream Frames(std::string_view bytes)
{
    Stream out;
    while (!bytes.empty()) {
        // The first byte is the length of the whole frame, itself and the checksum included. A
        // byte that cannot be a length is dropped alone and the next one tried, so the reader
        // finds its way back after damage.
        const std::size_t length = static_cast<unsigned char>(bytes[0]);
        if (length < 5 || length > 15) {
            ++out.badBytes;
            bytes.remove_prefix(1);
            continue;
        }
        if (bytes.size() < length) {
            out.leftOver = bytes.size();
            break;
        }
        const std::string_view frame = bytes.substr(0, length);
        // The checksum is the low byte of the sum of everything before it: 06 A1 23 AA BB adds up
        // to 22F, so 2F follows. On a mismatch only one byte is dropped, since the length itself
        // may be the wrong part.
        if (StreamChecksum(frame.substr(0, length - 1)) !=
            static_cast<unsigned char>(frame[length - 1])) {
            ++out.badBytes;
            bytes.remove_prefix(1);
            continue;
        }
        out.frames.emplace_back(frame);
        bytes.remove_prefix(length);
    }
    return out;
}

std::string Hex(std::string_view bytes)
{
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string EnterLog(DeviceDriver& driver, std::chrono::milliseconds time)
{
    const std::string out = driver.Command("#LOG", time);
    EXPECT_TRUE(out.starts_with("LOG mode\r\n")) << out.substr(0, 20);
    // Ten bytes are "LOG mode" and its CR LF; the min keeps substr from throwing when less than
    // that came.
    return out.substr(std::min<std::size_t>(out.size(), 10));
}

TEST(LogTraffic, IsWholeChecksummedFramesWithBothIdentifierKinds)
{
    DeviceDriver driver;
    const Stream stream = Frames(EnterLog(driver, 3000ms));
    EXPECT_EQ(stream.badBytes, 0u);
    std::map<std::string, int> ids;
    int standard = 0, extended = 0;
    for (const std::string& frame : stream.frames) {
        if (frame.substr(1, 2) == "\xAF\xFF")
            continue;  // the bus report
        // A standard identifier takes two bytes with A in the high nibble, so 384 is sent as A384.
        // An extended one has 29 bits in four bytes, so its first byte is at most 1F.
        const bool isExtended = static_cast<unsigned char>(frame[1]) < 0xA0;
        ++(isExtended ? extended : standard);
        ids[Hex(frame.substr(1, isExtended ? 4 : 2))]++;
        // Length, identifier, eight data bytes and checksum: 1 + 4 + 8 + 1 = 14, or 1 + 2 + 8 + 1
        // = 12.
        EXPECT_EQ(frame.size(), isExtended ? 14u : 12u) << Hex(frame);
    }
    EXPECT_GT(standard, 10);
    EXPECT_GT(extended, 100);
    // Engine speed (EEC1) most often, the odometer (VDHR) once a second or so.
    EXPECT_GT(ids["0CF00400"], ids["18FEC1EE"] * 10);
    EXPECT_GE(ids["18FEC1EE"], 1);
    EXPECT_GE(ids["A384"], 1);
    EXPECT_GE(ids.size(), 20u);
}

TEST(LogTraffic, KeepsToTheChosenRate)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 100;
    // Without the report, each frame counted below is traffic, about 1000 of them in ten seconds
    // at the chosen rate.
    options.busReport.reset();
    DeviceDriver driver(options);
    EnterLog(driver, 1300ms);  // traffic starts 300 ms after "LOG mode"
    const Stream stream = Frames(driver.Run(10000ms));
    EXPECT_GE(stream.frames.size(), 950u);
    EXPECT_LE(stream.frames.size(), 1050u);
}

TEST(LogTraffic, NeverOutrunsASlowLine)
{
    DeviceOptions options = QuietOptions();
    options.config.uartRate = 9600;
    options.logFramesPerSecond = 1000;
    DeviceDriver driver(options);
    EnterLog(driver, 2000ms);
    const std::string out = driver.Run(10000ms);
    EXPECT_LE(out.size(), 9600u);  // ten bits a byte
    EXPECT_GE(out.size(), 8000u);
    // 9600 baud carry 960 bytes a second, about 68 frames of 14 bytes, so the 1000 asked for are
    // cut down. At 115200 baud 100 frames fit and the rate stays as it is.
    EXPECT_LT(CanTraffic::EffectiveRate(1000, 9600), 70);
    EXPECT_EQ(CanTraffic::EffectiveRate(100, 115200), 100);
}

TEST(LogTraffic, CanFillTheWholeLineAndCountsWhatItSent)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 100000;
    options.logLineShare = 1.0;
    DeviceDriver driver(options);
    std::string out = EnterLog(driver, 1300ms);
    out += driver.Run(10000ms);
    EXPECT_GE(out.size(), 11520u * 10 * 97 / 100);  // ten bits a byte at 115200 baud
    // Rate 0 stops new frames while the device goes on sending what it has made. Without this
    // pause the run could end inside a frame and the two counts below would differ.
    driver.device.Options().logFramesPerSecond = 0;
    out += driver.Run(500ms);  // what is on its way still goes out
    const Stream stream = Frames(out);
    EXPECT_EQ(stream.badBytes, 0u);
    EXPECT_EQ(stream.leftOver, 0u);
    // The bus report is part of both the stream and the count.
    EXPECT_EQ(driver.device.LogFramesSent(), static_cast<std::int64_t>(stream.frames.size()));
}

TEST(LogTraffic, AtRateZeroOnlyTheReportComes)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 0;
    DeviceDriver driver(options);
    const Stream stream = Frames(EnterLog(driver, 3000ms));
    ASSERT_EQ(stream.frames.size(), 1u);
    EXPECT_EQ(Hex(stream.frames[0]), "0AAFFF110100FA0000C4");
}

struct ReportCase {
    BusReport report;
    const char* frame;
};

// 0AAFFF110501F400FABD reads as length 0A, identifier AFFF, 11, state 05, 500 as 01F4, 250 as 00FA
// and checksum BD. The state goes out as a whole byte, as F2 shows.
const ReportCase Reports[] = {
    {{0x0, 0, 0}, "0AAFFF110000000000C9"},
    {{0x1, 250, 0}, "0AAFFF110100FA0000C4"},
    {{0x5, 500, 250}, "0AAFFF110501F400FABD"},
    {{0xA, 500, 250}, "0AAFFF110A01F400FAC2"},
    {{0xF2, 125, 0}, "0AAFFF11F2007D000038"},
};

class BusReportFrameCase : public ::testing::TestWithParam<ReportCase> {};

TEST_P(BusReportFrameCase, CarriesStateAndSpeedsBigEndian)
{
    EXPECT_EQ(Hex(BusReportFrame(GetParam().report)), GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Reports, BusReportFrameCase, ::testing::ValuesIn(Reports));

TEST(BusReport, ComesOnceAtItsDelayAfterEnteringLogMode)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 0;
    options.busReport = BusReport{0x5, 500, 250};
    options.busReportDelayMs = 700;
    DeviceDriver driver(options);
    EnterLog(driver, 1ms);
    // One millisecond has passed in EnterLog, just enough for the ten bytes of the answer at
    // 115200 baud; 698 more end at 699, one short of the delay.
    EXPECT_EQ(driver.Run(698ms), "");
    EXPECT_EQ(Hex(driver.Run(20ms)), "0AAFFF110501F400FABD");
    EXPECT_EQ(driver.Run(5000ms), "");
}

TEST(BusReport, IsNotSentByAFirmwareWithoutIt)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 0;
    options.busReport.reset();
    DeviceDriver driver(options);
    EXPECT_EQ(EnterLog(driver, 6000ms), "");
}

TEST(LeavingLogMode, TakesTheExitFrameOnlyAndAnswersFmsMode)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 0;
    options.busReport.reset();
    DeviceDriver driver(options);
    EnterLog(driver, 100ms);
    // Commands are not heard in LOG mode.
    EXPECT_EQ(driver.Command("#CFG", 200ms), "");
    EXPECT_EQ(driver.Command("#FMS", 200ms), "");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Log);
    // The exit frame, in pieces and after a stale byte.
    const std::string exit(FmsControlFrame);
    // 0D is itself a possible length, 13, so the device must not take the exit frame for the
    // inside of such a frame. It must also keep the first piece across the polls in between.
    driver.Send("\x0D" + exit.substr(0, 4));
    driver.Run(5ms);
    driver.Send(exit.substr(4));
    EXPECT_EQ(driver.Run(100ms), "FMS Mode\r\n");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Fms);
}

TEST(LeavingLogMode, BytesAfterTheExitFrameAreCommandsAgain)
{
    DeviceDriver driver;
    EnterLog(driver, 2000ms);
    driver.Send(std::string(FmsControlFrame) + "#CFG\r\n");
    // Fourteen characters are the ten of the answer and the first four of the configuration dump.
    // What follows the exit frame in the same Receive is read as a command, not as part of the LOG
    // stream.
    EXPECT_EQ(driver.Run(300ms).substr(0, 14), "FMS Mode\r\nver,");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Configuration);
}

// A device slow to answer: in LOG mode from "#LOG" on, its answer and its stream come later; an
// exit frame before the answer lets the answer out first.
TEST(LateLogModeAnswer, ComesAfterItsDelayAndTheExitFrameStillLeaves)
{
    DeviceOptions options = QuietOptions();
    options.logAnswerDelayMs = 800;
    options.busReport.reset();
    DeviceDriver driver(options);
    EXPECT_EQ(driver.Command("#LOG", 700ms), "");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Log);
    EXPECT_TRUE(driver.Run(200ms).starts_with("LOG mode\r\n"));

    DeviceDriver early(options);
    early.Command("#LOG", 500ms);
    early.Send(std::string(FmsControlFrame));
    EXPECT_EQ(early.Run(100ms), "LOG mode\r\nFMS Mode\r\n");
    EXPECT_EQ(early.device.Mode(), DeviceMode::Fms);
    EXPECT_EQ(early.Run(2000ms), "");  // nothing left to come
}

TEST(PlayedFrames, AreRecordedWhenTheirChecksumIsRight)
{
    DeviceOptions options = QuietOptions();
    options.logFramesPerSecond = 0;
    DeviceDriver driver(options);
    EnterLog(driver, 10ms);
    const std::string standard("\x06\xA1\x23\xAA\xBB\x2F", 6);
    const std::string extended = BuildStreamFrame(true, 0x18FEF100, std::string("\x01\x02\x03", 3));
    std::string corrupt = standard;
    // The sum falls from 22F to 185, so 2F no longer fits. Sent between two good frames, this one
    // shows that the device finds the next start again.
    corrupt[3] = '\x00';
    driver.Send(standard + corrupt + extended);
    driver.Run(100ms);  // the corrupt frame's bytes are given up one by one
    const auto& played = driver.device.PlayedFrames();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].frame.bytes, standard);
    EXPECT_FALSE(played[0].frame.extended);
    EXPECT_EQ(played[0].frame.id, 0x123u);
    EXPECT_EQ(played[0].frame.data, "\xAA\xBB");
    EXPECT_TRUE(played[1].frame.extended);
    EXPECT_EQ(played[1].frame.id, 0x18FEF100u);
    EXPECT_EQ(played[1].frame.data, std::string("\x01\x02\x03", 3));
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Log);
}

}  // namespace
}  // namespace tv::sim::test
