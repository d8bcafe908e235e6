// Configuration commands: the device's own checks, the forms it reports back, and the commands a
// test makes it refuse.
#include <gtest/gtest.h>

#include "DeviceDriver.h"

namespace tv::sim::test {
namespace {

struct ConfigCase {
    const char* command;
    const char* dumpLine;  // the line the dump shows afterwards; nullptr when refused
};

// The rows mark the edges of each check. An offset may reach 65535 but not 65536, a mask needs
// exactly eight hex digits in either case, and a calibration lies above 0 and below 2 without an
// exponent. In "#spt,," the second comma is the value. %0D and %0A are the escapes accepted; %41
// and a bare % are refused, as is a prefix of 17 characters.
const ConfigCase Cases[] = {
    {"#sbaud,9600,1", "sbaud,9600,1"},
    {"#sbaud,57600", "sbaud,57600,0"},
    {"#sbaud,2400,0", "sbaud,2400,0"},
    {"#sbaud,9601,0", nullptr},
    {"#sbaud,9600,2", nullptr},
    {"#sbaud,9600,0,1", nullptr},
    {"#sbaud,", nullptr},
    {"#cbaud,1000000,1", "cbaud,1000000,1"},
    {"#cbaud,33300,0", "cbaud,33300,0"},
    {"#cbaud,250001,0", nullptr},
    {"#cbaud,500000,x", nullptr},
    {"#sint,5,0,1,0,0,0,0,0,0,2", "sint,5,0,1,0,0,0,0,0,0,2"},
    {"#sint,5,0,1", nullptr},
    {"#sint,1,2,3,4,5,6,7,8,9,10,11", nullptr},
    {"#sint,-1,0,0,0,0,0,0,0,0,0", nullptr},
    {"#sint,a,0,0,0,0,0,0,0,0,0", nullptr},
    {"#sint,,0,0,0,0,0,0,0,0,0", nullptr},
    {"#soff,0,1,2,3,4,5,6,7,8,65535", "soff,0,1,2,3,4,5,6,7,8,65535"},
    {"#soff,0,1,2,3,4,5,6,7,8,65536", nullptr},
    {"#mask,00FE0001", "mask,00FE0001"},
    {"#mask,00fe0001", "mask,00FE0001"},
    {"#mask,FE0001", nullptr},
    {"#mask,00FE000G", nullptr},
    {"#mask,000FE00001", nullptr},
    {"#calib,0.500000,1.999999", "calib,0.500000,1.999999"},
    {"#calib,0.000001,1", "calib,0.000001,1.000000"},
    {"#calib,0,1", nullptr},
    {"#calib,2.000000,1.0", nullptr},
    {"#calib,1.0", nullptr},
    {"#calib,abc,1", nullptr},
    {"#calib,1,5e-1", nullptr},
    {"#spt,;", "spt,[;]"},
    {"#spt,,", "spt,[,]"},
    {"#spt,", nullptr},
    {"#spt,;;", nullptr},
    {"#pfx,", "pfx,[NULL]"},
    {"#pfx,%0Dabc%0A", "pfx,[CR]abc[LF]"},
    {"#pfx,[Cr]", "pfx,[Cr]"},
    {"#pfx,50%", nullptr},
    {"#pfx,%41", nullptr},
    {"#pfx,12345678901234567", nullptr},
    {"#sfx,%0D%0A", "sfx,[CR][LF]"},
    {"#sfx,%0d%0a", "sfx,[CR][LF]"},
    {"#sfx,", "sfx,[NULL]"},
};

class ConfigCommandCheck : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigCommandCheck, IsAcceptedSilentlyOrAnsweredWithError)
{
    const ConfigCase& c = GetParam();
    DeviceDriver driver;
    // Besides giving the text to compare with, this puts the device into Configuration Mode,
    // without which the command under test would be refused for the wrong reason.
    const std::string before = driver.Command("#CFG");
    const std::string answer = driver.Command(c.command);
    const std::string after = driver.Command("#CFG");
    if (c.dumpLine) {
        EXPECT_EQ(answer, "");
        // The leading line feed ties the match to the start of a line. It is found for each
        // setting because the ver line comes before them.
        EXPECT_NE(after.find("\n" + std::string(c.dumpLine) + "\r\n"), std::string::npos) << after;
    } else {
        EXPECT_EQ(answer, "Error\r\n");
        // Comparing the whole dump catches a command that was refused but had already changed some
        // of its values, such as a "#sint" that fails late in its list.
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ConfigCommandCheck, ::testing::ValuesIn(Cases));

struct RejectCase {
    ConfigCommand reject;
    const char* command;
};

// The commands are well formed, so the Error must come from the forced rejection. Sbaud blocks
// both the long and the short form, while SbaudLong is aimed at the form with a handshake value.
const RejectCase Rejects[] = {
    {ConfigCommand::Sbaud, "#sbaud,9600,0"},  {ConfigCommand::Sbaud, "#sbaud,9600"},
    {ConfigCommand::SbaudLong, "#sbaud,9600,0"}, {ConfigCommand::Cbaud, "#cbaud,500000,0"},
    {ConfigCommand::Sint, "#sint,2,0,0,0,0,0,0,0,0,0"},
    {ConfigCommand::Soff, "#soff,0,0,0,0,0,0,0,0,0,0"}, {ConfigCommand::Mask, "#mask,00FFFFFF"},
    {ConfigCommand::Calib, "#calib,1.000000,1.000000"}, {ConfigCommand::Spt, "#spt,,"},
    {ConfigCommand::Pfx, "#pfx,"},                  {ConfigCommand::Sfx, "#sfx,%0D%0A"},
};

class ForcedRejection : public ::testing::TestWithParam<RejectCase> {};

TEST_P(ForcedRejection, AnswersErrorAndChangesNothing)
{
    DeviceOptions options = QuietOptions();
    options.reject = {GetParam().reject};
    DeviceDriver driver(options);
    // Enters Configuration Mode, so that the Error below isn't merely the answer to a command in
    // the wrong mode.
    driver.Command("#CFG");
    EXPECT_EQ(driver.Command(GetParam().command), "Error\r\n");
    // The pending copy is checked, not the stored one, which would stay unchanged without #SAVE
    // even if the command had been accepted.
    EXPECT_EQ(driver.device.PendingConfiguration(), QuietOptions().config);
}

INSTANTIATE_TEST_SUITE_P(Commands, ForcedRejection, ::testing::ValuesIn(Rejects));

TEST(ForcedRejection, OfTheLongBaudFormLeavesTheShortFormAndKeepsTheHandshake)
{
    DeviceOptions options = QuietOptions();
    // Set to true so that the test can tell a kept handshake from one reset to 0. The short form
    // carries no handshake value and must leave the old one alone.
    options.config.handshake = true;
    options.reject = {ConfigCommand::SbaudLong};
    DeviceDriver driver(options);
    driver.Command("#CFG");
    EXPECT_EQ(driver.Command("#sbaud,9600,0"), "Error\r\n");
    EXPECT_EQ(driver.Command("#sbaud,9600"), "");
    EXPECT_EQ(driver.device.PendingConfiguration().uartRate, 9600);
    EXPECT_TRUE(driver.device.PendingConfiguration().handshake);
}

TEST(ForcedRejection, NamesReadBackAsTheyAreWritten)
{
    // Goes through the enum by number, so a value added within ConfigCommandCount is tested
    // without a change here; the values must run from 0 without gaps.
    for (int i = 0; i < ConfigCommandCount; ++i) {
        const auto command = static_cast<ConfigCommand>(i);
        ConfigCommand back;
        // back has no value until the lookup succeeds, so a failure must stop the test before it
        // is compared.
        ASSERT_TRUE(ConfigCommandFromName(ConfigCommandName(command), back));
        EXPECT_EQ(back, command);
    }
    ConfigCommand unused;
    // SAVE is a device command but not one of the configuration commands, so the lookup has to
    // report failure.
    EXPECT_FALSE(ConfigCommandFromName("SAVE", unused));
}

TEST(DefaultWrite, TheProgramsDefaultCommandsLeaveTheDefaultConfiguration)
{
    DeviceOptions options = QuietOptions();
    // Repeat, separator and suffix start away from their defaults. Otherwise commands that did
    // nothing would leave the same result.
    options.config.repeat = {0, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    options.config.separator = ';';
    options.config.suffix.clear();
    DeviceDriver driver(options);
    driver.Command("#CFG");
    // Each setting is written by its own command, and an empty answer means it was accepted. The
    // order relative to the neighbours matters: #CFG opens the mode and #SAVE stores what the loop
    // has left pending.
    for (const char* command :
         {"#sbaud,115200,0", "#cbaud,250000,0", "#sint,2,0,0,0,0,0,0,0,0,0",
          "#soff,0,0,0,0,0,0,0,0,0,0", "#mask,00FFFFFF", "#calib,1.000000,1.000000", "#spt,,",
          "#pfx,", "#sfx,%0D%0A"})
        EXPECT_EQ(driver.Command(command, 200ms), "") << command;
    driver.Command("#SAVE");
    // Compares with a default-constructed configuration, so a changed default in DeviceConfig must
    // be matched by the commands listed above.
    EXPECT_EQ(driver.device.StoredConfiguration(), DeviceConfig{});
}

}  // namespace
}  // namespace tv::sim::test
