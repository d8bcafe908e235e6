/*
 * Checks the two texts made from a DeviceConfiguration: the "#" commands for the device, each with
 * its own error bit, and the CRLF lines of a configuration file. The tests change a few fields of
 * a default configuration and compare the built text exactly. The two forms differ in their
 * delimiters: commands carry percent codes such as %0D, where the file keeps tokens such as [CR].
 */
#include <gtest/gtest.h>

#include "config/ConfigurationWriter.h"

namespace tv {
namespace {

TEST(ConfigurationWriter, DefaultConfigurationCommands)
{
    const ConfigurationCommands built = BuildConfigurationCommands(DefaultConfiguration());
    // Rows follow the order of the commands array. Each error bit is the next power of two, so a
    // combined error number tells which commands were refused.
    const std::pair<const char*, unsigned> expected[] = {
        {"#sbaud,115200,0", 0x001},
        {"#cbaud,250000,0", 0x002},
        {"#sint,2,0,0,0,0,0,0,0,0,0", 0x004},
        {"#soff,0,0,0,0,0,0,0,0,0,0", 0x008},
        {"#mask,00FFFFFF", 0x010},
        {"#calib,1.000000,1.000000", 0x020},
        {"#spt,,", 0x040},
        {"#pfx,", 0x080},
        {"#sfx,%0D%0A", 0x100},
    };
    // Bounded by the built commands, so the table above needs a row for each of them.
    for (std::size_t i = 0; i < built.commands.size(); ++i) {
        EXPECT_EQ(built.commands[i].text, expected[i].first);
        EXPECT_EQ(built.commands[i].errorBit, expected[i].second) << expected[i].first;
    }
    // The short form leaves out the handshake flag; an upload falls back to it when the long form
    // is refused.
    EXPECT_EQ(built.shortUartCommand, "#sbaud,115200");
    EXPECT_EQ(built.uartRate, 115200);
}

TEST(ConfigurationWriter, ChosenRatesAndFlags)
{
    DeviceConfiguration config = DefaultConfiguration();
    // Indexes pick from the rate lists: UART index 2 is 9600 and CAN index 7 is 1000000. The two
    // flags become the trailing 1.
    config.uartRateIndex = 2;
    config.handshake = true;
    config.canRateIndex = 7;
    config.autoBaud = true;
    const ConfigurationCommands built = BuildConfigurationCommands(config);
    EXPECT_EQ(built.commands[0].text, "#sbaud,9600,1");
    EXPECT_EQ(built.shortUartCommand, "#sbaud,9600");
    EXPECT_EQ(built.uartRate, 9600);
    EXPECT_EQ(built.commands[1].text, "#cbaud,1000000,1");
}

TEST(ConfigurationWriter, MaskEncoding)
{
    std::array<bool, MaskBoxCount> mask{};
    EXPECT_EQ(MaskHexDigits(mask), "000000");
    mask[0] = true;  // Engine Speed
    for (int hidden = 17; hidden < MaskBoxCount; ++hidden)
        mask[static_cast<std::size_t>(hidden)] = true;
    // Box n is bit n: boxes 17 to 23 give FE0000 and box 0 adds 1.
    EXPECT_EQ(MaskHexDigits(mask), "FE0001");
    DeviceConfiguration config = DefaultConfiguration();
    config.mask = mask;
    EXPECT_EQ(BuildConfigurationCommands(config).commands[4].text, "#mask,00FE0001");

    std::array<bool, MaskBoxCount> high{};
    // Total Fuel High Resolution, Vehicle ID, Service Distance
    high[16] = high[11] = high[4] = true;
    // Bit 16 is 010000, bit 11 is 000800 and bit 4 is 000010.
    EXPECT_EQ(MaskHexDigits(high), "010810");
}

TEST(ConfigurationWriter, DelimiterTokens)
{
    // Tokens count only when wholly upper or wholly lower case, so "[Cr]" passes unchanged.
    // Percent signs already in the text are not escaped.
    const std::pair<const char*, const char*> cases[] = {
        {"[CR]abc[lf]", "%0Dabc%0A"},
        {"[Cr]", "[Cr]"},
        {"[NULL]", ""},
        {"[null][CR][LF]", "%0D%0A"},
        {"a[NULL]b[null]c", "abc"},
        {"%0D[cr]%", "%0D%0D%"},
        {"[NuLL][lF]", "[NuLL][lF]"},
        {"", ""},
    };
    for (const auto& [text, sent] : cases)
        EXPECT_EQ(ConvertDelimiterTokens(text), sent) << text;
}

TEST(ConfigurationWriter, ErrorMessage)
{
    // Zero-padded to three digits but never cut: 0x011 joins 0x001 (sbaud) and 0x010 (mask), while
    // 0x1000 shows all four.
    EXPECT_EQ(UploadErrorMessage(0x011), "ERROR no : 011");
    EXPECT_EQ(UploadErrorMessage(0x1FF), "ERROR no : 1FF");
    EXPECT_EQ(UploadErrorMessage(0xABC), "ERROR no : ABC");
    EXPECT_EQ(UploadErrorMessage(0x1000), "ERROR no : 1000");
}

TEST(ConfigurationWriter, DefaultConfigurationFileByteForByte)
{
    EXPECT_EQ(FormatConfigurationFile(DefaultConfiguration()),
              "Configuration Mode\r\n"
              "\r\n"
              "sbaud,115200,0\r\n"
              "cbaud,250000,0\r\n"
              "sint,2,0,0,0,0,0,0,0,0,0\r\n"
              "soff,0,0,0,0,0,0,0,0,0,0\r\n"
              "mask,00FFFFFF\r\n"
              "calib,1.000000,1.000000\r\n"
              "spt,[,]\r\n"
              "pfx,[NULL]\r\n"
              "sfx,[CR][LF]\r\n");
}

TEST(ConfigurationWriter, FileLinesAreTheCommandsWithoutHash)
{
    DeviceConfiguration config = DefaultConfiguration();
    config.uartRateIndex = 0;
    config.canRateIndex = 0;
    config.repeatTime[9] = "7";
    config.startDelay[0] = "3";
    config.mask[5] = false;
    config.speedCalibration = "0.500000";
    config.separator = ";";
    config.prefix = "[CR]>";
    const std::string file = FormatConfigurationFile(config);
    const ConfigurationCommands built = BuildConfigurationCommands(config);
    // The first six lines are spelled alike in both forms; from index 6 on the delimiters differ.
    // The line breaks around the text make the search match a whole line.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NE(file.find("\r\n" + built.commands[i].text.substr(1) + "\r\n"), std::string::npos)
            << built.commands[i].text;
    EXPECT_NE(file.find("\r\nspt,[;]\r\npfx,[CR]>\r\n"), std::string::npos);
    EXPECT_EQ(built.commands[6].text, "#spt,;");
    EXPECT_EQ(built.commands[7].text, "#pfx,%0D>");
}

}  // namespace
}  // namespace tv
