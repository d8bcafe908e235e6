// The command line of orvex-sim.
#include <gtest/gtest.h>

#include "sim/DemoDevice.h"
#include "sim/SimCommandLine.h"

namespace tv::sim::test {
namespace {

// Parses argument lists and compares the outcome with what the arguments asked for. A parse gives
// one SimCommandLine: its error is empty on success and holds text on refusal, its device part
// carries the options of the simulated device, and link, count and trace stand beside them. The
// tests share no state, as each parses its own list.
TEST(SimCommandLine, ReadsEveryOption)
{
    const SimCommandLine line = ParseSimCommandLine(
        {"--link", "/tmp/orvex", "--generation", "4", "--strict-baud", "--uart-rate", "19200",
         "--log-rate", "80", "--bus-report", "0x5,500,250", "--bus-report-delay", "300", "--reject",
         "sbaud-long,mask", "--boot-wait", "900", "--boot-idle", "100", "--boot-fault", "1:h:NK",
         "--boot-fault", "0:3:S", "--silent", "--boot-on-start", "--seed", "9", "--trace",
         "--version-text", "X_v1.2.3-sha1", "--set", "sint,0,5,0,0,0,0,0,0,0,0", "--set",
         "sfx,%0A", "--count", "8"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.count, 8);
    const DeviceOptions& d = line.device;
    EXPECT_EQ(line.link, "/tmp/orvex");
    EXPECT_TRUE(line.trace);
    EXPECT_EQ(d.hardwareGeneration, 4);
    EXPECT_TRUE(d.strictBaud);
    EXPECT_EQ(d.config.uartRate, 19200);
    EXPECT_EQ(d.logFramesPerSecond, 80);
    ASSERT_TRUE(d.busReport.has_value());
    EXPECT_EQ(d.busReport->state, 0x5);
    EXPECT_EQ(d.busReport->can1Kbps, 500);
    EXPECT_EQ(d.busReport->padKbps, 250);
    EXPECT_EQ(d.busReportDelayMs, 300);
    // The comma-separated names become a set, so their order on the command line does not matter.
    EXPECT_EQ(d.reject, (std::set<ConfigCommand>{ConfigCommand::SbaudLong, ConfigCommand::Mask}));
    EXPECT_EQ(d.bootloaderWaitMs, 900);
    EXPECT_EQ(d.bootloaderIdleMs, 100);
    ASSERT_EQ(d.bootFaults.size(), 2u);
    // A fault reads page:block:answers. In "1:h:NK" the h becomes block -1, and each letter is one
    // answer, N first and then K. Repeated options add up in the order given.
    EXPECT_EQ(d.bootFaults[0].page, 1);
    EXPECT_EQ(d.bootFaults[0].block, -1);
    EXPECT_EQ(d.bootFaults[0].answers, (std::vector<BootAnswer>{BootAnswer::N, BootAnswer::K}));
    EXPECT_EQ(d.bootFaults[1].block, 3);
    EXPECT_TRUE(d.silent);
    EXPECT_TRUE(d.bootOnStart);
    EXPECT_EQ(d.seed, 9u);
    EXPECT_EQ(d.versionText, "X_v1.2.3-sha1");
    // The values after "sint" fill repeat from index 0, so the 5 in second place lands in
    // repeat[1].
    EXPECT_EQ(d.config.repeat[1], 5);
    // The text after "sfx," is percent-decoded: the three characters %0A become one line feed.
    EXPECT_EQ(d.config.suffix, "\n");
}

TEST(SimCommandLine, ServesOneDeviceUnlessToldMore)
{
    EXPECT_EQ(ParseSimCommandLine({}).count, 1);
    // 64 is the largest count taken; the refusals below include 65, just past it, and 0.
    EXPECT_EQ(ParseSimCommandLine({"--count", "64"}).count, 64);
}

TEST(SimCommandLine, DemoIsTheStartingPointOfTheOtherOptions)
{
    // "--demo" comes last on purpose: it must not undo the "none" given before it, while options
    // left unmentioned, such as repeat, take the demo's values.
    const SimCommandLine line = ParseSimCommandLine({"--bus-report", "none", "--demo"});
    ASSERT_EQ(line.error, "");
    EXPECT_FALSE(line.device.busReport.has_value());
    EXPECT_EQ(line.device.config.repeat, DemoDevice::DemoOptions().config.repeat);
}

TEST(SimCommandLine, RefusesWhatItDoesNotUnderstand)
{
    // Each inner list is a command line of its own. Among the mistakes are a block number of 8,
    // where a page has eight blocks counted from 0, an answer letter X that does not exist, and a
    // "--link" with no value after it.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--generation", "16"},
                                               {"--uart-rate", "1200"},
                                               {"--reject", "sbaud,SAVE"},
                                               {"--bus-report", "1,2"},
                                               {"--boot-fault", "0:8:K"},
                                               {"--boot-fault", "0:h:X"},
                                               {"--set", "mask,1"},
                                               {"--log-rate", "-1"},
                                               {"--link"},
                                               {"--count", "0"},
                                               {"--count", "65"},
                                               {"--count", "two"},
                                               {"--frobnicate"}})
        EXPECT_NE(ParseSimCommandLine(arguments).error, "") << arguments[0];
}

TEST(SimCommandLine, HelpNamesEveryOption)
{
    const std::string usage = SimUsageText();
    // Not only options are looked for: the signal, the power commands and the PREFIX0 naming must
    // be explained in the usage text too.
    for (const char* option :
         {"--link", "--demo", "--generation", "--version-text", "--uart-rate", "--strict-baud",
          "--set", "--log-rate", "--bus-report", "--bus-report-delay", "--reject", "--boot-wait",
          "--boot-idle", "--boot-fault", "--silent", "--boot-on-start", "--seed", "--trace",
          "--help", "SIGUSR1", "power", "--count", "PREFIX0", "power K"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_TRUE(ParseSimCommandLine({"--help"}).help);
}

}  // namespace
}  // namespace tv::sim::test
