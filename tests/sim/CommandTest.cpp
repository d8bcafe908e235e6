// The device's answers to the commands of command mode, and what they do to its modes.
#include <gtest/gtest.h>

#include "DeviceDriver.h"
#include "link/Protocol.h"
#include "sim/DeviceConfig.h"

namespace tv::sim::test {
namespace {

// An empty answer covers both a command obeyed silently and one ignored; the mode afterwards is
// the second thing to tell cases apart.
struct CommandCase {
    const char* command;
    const char* answer;  // exactly, within 300 ms
    DeviceMode mode;     // afterwards
};

// Built with the device's own formatter, so comparing with it checks transport and defaults but
// not the format. The literal dump in ShowsEveryStoredSetting covers that.
const std::string DefaultDump = FormatDump(QuietOptions().config, "ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7");

// "#SAVE" is silent here because the device isn't in Configuration Mode, while the well-formed
// "#sbaud" gets Error for the same reason. Spelling is exact: "#cfg" is ignored, and so is "CFG"
// without its leading sign.
const CommandCase Commands[] = {
    {"#FMS", "FMS Mode\r\n", DeviceMode::Fms},
    {"#LOG", "LOG mode\r\n", DeviceMode::Log},
    {"#RESET", "booting\r\n", DeviceMode::Bootloader},
    {"#SAVE", "", DeviceMode::Fms},
    {"#clrmem", "", DeviceMode::Fms},
    {"#T2", "Error\r\n", DeviceMode::Fms},
    {"#T2,1,x", "Error\r\n", DeviceMode::Fms},
    {"#T3", "T3,1500,1900,50.0,80.0,90.0,300,3.50,2.50,1.50,1.20,10,90.0,10,2100,30,60.0,30.0,90,"
            "10.0,2.0,5,80.0,\r\n",
     DeviceMode::Fms},
    {"#T3,1,2,3", "Error\r\n", DeviceMode::Fms},
    // Configuration commands belong to Configuration Mode.
    {"#sbaud,9600,0", "Error\r\n", DeviceMode::Fms},
    // Unknown and wrongly spelt commands are ignored.
    {"#cfg", "", DeviceMode::Fms},
    {"#HELLO", "", DeviceMode::Fms},
    {"CFG", "", DeviceMode::Fms},
};

class CommandAnswer : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandAnswer, IsExactlyTheDevicesText)
{
    // A new device for each case, so the expected mode is reached from the starting mode and not
    // from what an earlier command left.
    DeviceDriver driver;
    const CommandCase& c = GetParam();
    // LOG mode's traffic and report come later than this window.
    EXPECT_EQ(driver.Command(c.command, 250ms), c.answer) << c.command;
    EXPECT_EQ(driver.device.Mode(), c.mode) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandAnswer, ::testing::ValuesIn(Commands));

TEST(Dump, ComesInLinesFromVerToSfxWithTheDevicesVersionForm)
{
    DeviceDriver driver;
    const std::string dump = driver.Command("#CFG");
    EXPECT_EQ(dump, DefaultDump);
    // rfind with position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(dump.rfind("ver,ORVEX-FMS_HW3_v3.4.44-sha", 0), 0u);
    EXPECT_TRUE(dump.ends_with("\r\nsfx,[CR][LF]\r\n"));
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Configuration);
    // The version number alone, without the v and the sha part that the dump shows.
    EXPECT_EQ(driver.device.Firmware(), "3.4.44");
}

TEST(Dump, ShowsEveryStoredSetting)
{
    DeviceOptions options = QuietOptions();
    options.hardwareGeneration = 5;
    // The settings differ from the defaults, so a dump that printed defaults in place of stored
    // values would fail.
    DeviceConfig& c = options.config;
    c.uartRate = 19200;
    c.handshake = true;
    c.canRate = 1000000;
    c.autoBaud = true;
    c.repeat = {0, 5, 10, 0, 0, 0, 0, 0, 0, 30};
    c.delay = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    c.mask = 0x00FE0001;
    c.speedCalibration = 0.5;
    c.fuelCalibration = 1.999999;
    // The separator is shown in brackets. In prefix and suffix printable characters stand as they
    // are and control characters get a name, so ">\r" becomes >[CR].
    c.separator = ';';
    c.prefix = ">\r";
    c.suffix = "\n";
    DeviceDriver driver(options);
    // The dump is just under 200 bytes and 19200 baud carries about 1920 bytes a second, so it is
    // finished well within this window.
    EXPECT_EQ(driver.Command("#CFG", 1000ms),
              "ver,ORVEX-FMS_HW5_v3.4.44-sha8c1f2d7\r\n"
              "sbaud,19200,1\r\n"
              "cbaud,1000000,1\r\n"
              "sint,0,5,10,0,0,0,0,0,0,30\r\n"
              "soff,0,1,2,3,4,5,6,7,8,9\r\n"
              "mask,00FE0001\r\n"
              "calib,0.500000,1.999999\r\n"
              "spt,[;]\r\n"
              "pfx,>[CR]\r\n"
              "sfx,[LF]\r\n");
}

// For the program's tests: a dump whose last line comes late, in a write of its own, or never
// gets its line end.
TEST(Dump, ItsLastLineCanComeLateOrNeverEnd)
{
    DeviceOptions options = QuietOptions();
    options.dumpEndDelayMs = 400;
    DeviceDriver late(options);
    const std::string dump = FormatDump(options.config, late.device.VersionText());
    const std::size_t rest = dump.rfind("sfx,") + 4;
    EXPECT_EQ(late.Command("#CFG", 350ms), dump.substr(0, rest));
    EXPECT_EQ(late.Run(100ms), dump.substr(rest));

    options.dumpEndDelayMs = -1;
    DeviceDriver never(options);
    EXPECT_EQ(never.Command("#CFG", 2000ms), dump.substr(0, rest));
}

TEST(Dump, TakesTheLinesTimeAtLowRates)
{
    DeviceOptions options = QuietOptions();
    options.config.uartRate = 2400;  // 240 bytes a second
    DeviceDriver driver(options);
    const std::string first = driver.Command("#CFG", 500ms);
    // Half a second at 240 bytes a second is 120 bytes; the bounds leave 10 on either side for the
    // delay before the answer starts.
    EXPECT_GE(first.size(), 110u);
    EXPECT_LE(first.size(), 130u);
    // Joining both parts proves that the slow line cuts nothing off and repeats nothing.
    EXPECT_EQ(first + driver.Run(1000ms), FormatDump(options.config, driver.device.VersionText()));
}

TEST(SaveAndReset, StoreThePendingSettingsAndTheUartRateTakesEffectAfterTheRestart)
{
    DeviceDriver driver;
    // Setting commands are answered with Error outside Configuration Mode, so the dump request has
    // to come first.
    driver.Command("#CFG");
    EXPECT_EQ(driver.Command("#sbaud,9600,1"), "");
    EXPECT_EQ(driver.Command("#sint,0,5,0,0,0,0,0,0,0,0"), "");
    // A setting command changes the pending copy alone; the stored one follows with #SAVE.
    EXPECT_EQ(driver.device.PendingConfiguration().uartRate, 9600);
    EXPECT_EQ(driver.device.StoredConfiguration().uartRate, 115200);
    driver.Command("#SAVE");
    EXPECT_EQ(driver.device.StoredConfiguration().uartRate, 9600);
    EXPECT_EQ(driver.device.UartRate(), 115200);  // still the rate it started with

    EXPECT_EQ(driver.Command("#RESET", 100ms), "booting\r\n");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
    // The bootloader keeps its own rate, so the stored 9600 shows only once the application has
    // started.
    EXPECT_EQ(driver.device.UartRate(), 115200);
    driver.Run(600ms);  // nobody greets the bootloader
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Fms);
    EXPECT_EQ(driver.device.UartRate(), 9600);
    EXPECT_EQ(driver.device.Restarts(), 1);
    // The application answers again, with what was saved.
    const std::string dump = driver.Command("#CFG", 1000ms);
    // The line breaks on both sides make this match a whole line, not part of a longer one.
    EXPECT_NE(dump.find("\r\nsbaud,9600,1\r\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\r\nsint,0,5,0,0,0,0,0,0,0,0\r\n"), std::string::npos) << dump;
}

TEST(SaveAndReset, ARestartWithoutSaveForgetsThePendingSettings)
{
    DeviceDriver driver;
    driver.Command("#CFG");
    driver.Command("#mask,00000001");
    EXPECT_EQ(driver.device.PendingConfiguration().mask, 0x1u);
    // One second takes the device through the bootloader's wait and back into the application,
    // where the pending copy is loaded from the stored one again.
    driver.Command("#RESET", 1000ms);
    EXPECT_EQ(driver.device.PendingConfiguration().mask, 0x00FFFFFFu);
    EXPECT_EQ(driver.device.StoredConfiguration().mask, 0x00FFFFFFu);
}

TEST(SaveAndReset, SaveOutsideConfigurationModeIsIgnored)
{
    DeviceDriver driver;
    driver.Command("#CFG");
    driver.Command("#mask,00000001");
    // Leaving Configuration Mode before saving is the point here: the mask has been changed but
    // #SAVE no longer applies to it.
    driver.Command("#FMS");
    driver.Command("#SAVE");
    EXPECT_EQ(driver.device.StoredConfiguration().mask, 0x00FFFFFFu);
}

TEST(PowerCycle, RestartsThroughTheBootloaderAtTheNextCall)
{
    DeviceDriver driver;
    driver.Command("#CFG");
    // This only requests the restart; the announcement appears once the device is run again.
    driver.device.PowerCycle();
    EXPECT_EQ(driver.Run(100ms), "booting\r\n");
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
    driver.Run(500ms);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Fms);
    EXPECT_EQ(driver.Command("#FMS"), "FMS Mode\r\n");
}

TEST(PowerCycle, ADeviceCanStartInItsBootloader)
{
    DeviceOptions options = QuietOptions();
    options.bootOnStart = true;
    DeviceDriver driver(options);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
    // The text returned is the bootloader's announcement and not an answer to the command, which
    // merely lets the time pass.
    EXPECT_EQ(driver.Command("#CFG", 100ms), "booting\r\n");  // the bootloader does not read it
    driver.Run(500ms);
    EXPECT_EQ(driver.Command("#FMS"), "FMS Mode\r\n");
}

TEST(SilentDevice, HearsAndRecordsButNeverAnswers)
{
    DeviceOptions options;
    options.silent = true;
    DeviceDriver driver(options);
    // Three seconds are long enough to show that the silence covers unprompted output as well as
    // answers.
    EXPECT_EQ(driver.Command("#CFG", 3000ms), "");
    // The command is still obeyed, so a silent device changes state like any other.
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Configuration);
    EXPECT_EQ(driver.device.ReceivedBytes(), "#CFG\r\n");
}

TEST(Recording, KeepsEveryChunkWithItsTimeAndTheModeItArrivedIn)
{
    DeviceDriver driver;
    const auto start = driver.now;
    // The command is cut in two, so the record shows pieces as they arrived and not assembled
    // commands.
    driver.Send("#CF");
    driver.Run(40ms);
    driver.Send("G\r\n");
    driver.Run(200ms);
    driver.Send("#LOG\r\n");
    driver.Run(10ms);
    driver.Send(std::string(FmsControlFrame));
    const auto& chunks = driver.device.Recording();
    // Fatal, because the checks below index four entries.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].bytes, "#CF");
    EXPECT_EQ(chunks[0].at, start);
    EXPECT_EQ(chunks[1].at - chunks[0].at, 40ms);
    // This chunk completes #CFG, yet it is marked Fms: the mode is noted on arrival, before the
    // command takes effect. The switch shows in the next chunk.
    EXPECT_EQ(chunks[1].mode, DeviceMode::Fms);
    EXPECT_EQ(chunks[2].mode, DeviceMode::Configuration);
    EXPECT_EQ(chunks[3].mode, DeviceMode::Log);
    EXPECT_EQ(driver.device.ReceivedBytes(), "#CFG\r\n#LOG\r\n" + std::string(FmsControlFrame));
    driver.device.ClearRecording();
    EXPECT_TRUE(driver.device.Recording().empty());
}

}  // namespace
}  // namespace tv::sim::test
