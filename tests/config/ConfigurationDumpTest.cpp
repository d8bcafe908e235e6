#include <gtest/gtest.h>

#include <functional>

#include "config/ConfigurationDump.h"

namespace tv {
namespace {

using Expect = std::function<void(ParsedConfigurationDump&)>;

struct DumpCase {
    const char* name;
    std::string text;
    Expect expect;  // changes an empty result into the expected one
};

std::array<bool, DumpMaskBitCount> Bits(std::uint32_t word)
{
    std::array<bool, DumpMaskBitCount> bits{};
    for (int bit = 0; bit < DumpMaskBitCount; ++bit)
        bits[static_cast<std::size_t>(bit)] = ((word >> bit) & 1) != 0;
    return bits;
}

void Unread(ParsedConfigurationDump& r, const char* key, const char* line)
{
    r.unreadLines.push_back({key, line});
}

class DumpParseTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpParseTest, SetsWhatEachStepReads)
{
    ParsedConfigurationDump expected;
    GetParam().expect(expected);
    EXPECT_EQ(ParseConfigurationDump(GetParam().text), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpParseTest,
    ::testing::Values(
        DumpCase{"Can1000000IsNot100000", "cbaud,1000000,0\r\n",
                 [](auto& r) { r.autoBaud = false, r.canRateIndex = 7; }},
        DumpCase{"Can500000IsNot50000AndAutoBaud", "cbaud,500000,1\r\n",
                 [](auto& r) { r.autoBaud = true, r.canRateIndex = 6; }},
        DumpCase{"Uart115200AndHandshake", "sbaud,115200,1\r\n",
                 [](auto& r) { r.handshake = true, r.uartRateIndex = 6; }},
        DumpCase{"UartShortFormHasNoFlag", "sbaud,9600\r\n", [](auto& r) { r.uartRateIndex = 2; }},
        DumpCase{"MaskAllTwentyBits", "mask,001FFFFF\r\n",
                 [](auto& r) { r.maskBits = Bits(0xFFFFF); }},
        DumpCase{"MaskEngineSpeedOnly", "mask,00000001\r\n", [](auto& r) { r.maskBits = Bits(1); }},
        DumpCase{"MaskNotHexUnchecksAll", "mask,0000000G\r\n",
                 [](auto& r) { r.maskBits = Bits(0); }},
        DumpCase{"MaskLowerCaseAndShort", "mask,a5\r\n", [](auto& r) { r.maskBits = Bits(0xA5); }},
        DumpCase{"MaskEmpty", "mask,\r\n", [](auto& r) { r.maskBits = Bits(0); }},
        DumpCase{"Separator", "spt,[;]\r\n", [](auto& r) { r.separator = ";"; }},
        DumpCase{"SeparatorOutsideAsciiAsTheRuleLeavesIt", "spt,[\xC2\xA7]\r\n",
                 [](auto& r) {
                     r.separator = ",";
                     r.messages = {"Only one ASCII character in field separator"};
                 }},
        DumpCase{"PrefixTokensStay", "pfx,[NULL]\r\n", [](auto& r) { r.prefix = "[NULL]"; }},
        DumpCase{"PrefixAfterFirstComma", "pfx,a,b\r\n", [](auto& r) { r.prefix = "a,b"; }},
        DumpCase{"EmptySuffix", "sfx,\r\n", [](auto& r) { r.suffix = ""; }},
        DumpCase{"RepeatTimes", "sint,5,0,1,0,0,0,0,0,0,2\r\n",
                 [](auto& r) {
                     const char* values[] = {"5", "0", "1", "0", "0", "0", "0", "0", "0", "2"};
                     for (int i = 0; i < 10; ++i)
                         r.repeatTimes[static_cast<std::size_t>(i)] = values[i];
                 }},
        DumpCase{"RepeatTimesEndValid", "sint,-1,+2,007,0,0,0,0,0,0,-2147483648\r\n",
                 [](auto& r) {
                     const char* values[] = {"0", "2", "7", "0", "0", "0", "0", "0", "0", "0"};
                     for (int i = 0; i < 10; ++i)
                         r.repeatTimes[static_cast<std::size_t>(i)] = values[i];
                 }},
        DumpCase{"StartDelaysAsTheyStand", "soff,007,+1,-2,3,4,5,6,7,8,9\r\n",
                 [](auto& r) {
                     const char* values[] = {"007", "+1", "-2", "3", "4", "5", "6", "7", "8", "9"};
                     for (int i = 0; i < 10; ++i)
                         r.startDelays[static_cast<std::size_t>(i)] = values[i];
                 }},
        DumpCase{"Calibration", "calib,0.5,1.250000\r\n",
                 [](auto& r) { r.speedCalibration = "0.5", r.fuelCalibration = "1.250000"; }},
        DumpCase{"Version", "junk\r\nver,HW2_SW1_v3.4.44-sha9\r\n",
                 [](auto& r) { r.version = "ver,HW2_SW1_v3.4.44-sha9"; }},
        DumpCase{"NoLines", "Configuration Mode\r\n\r\nother,1\r\n", [](auto&) {}},
        DumpCase{"EmptyText", "", [](auto&) {}},
        DumpCase{"NoCrLfAfterTheKey", "sfx,[CR]\nsbaud,9600,1\rcbaud,50000,1", [](auto&) {}},
        DumpCase{"VersionWithoutCrLfIsEmpty", "ver,HW2", [](auto& r) { r.version = ""; }},
        DumpCase{"FirstOccurrenceAnywhere", "xsbaud,9600,1 and more\r\nsbaud,2400,0\r\n",
                 [](auto& r) { r.handshake = std::nullopt, r.uartRateIndex = 2; }},
        DumpCase{"CaseSensitiveKeys", "SBAUD,9600,1\r\nSfx,a\r\n", [](auto&) {}},
        DumpCase{"FewerThanTenRepeatTimes", "sint,5,0,1\r\n",
                 [](auto& r) {
                     r.repeatTimes[0] = "5", r.repeatTimes[1] = "0", r.repeatTimes[2] = "1";
                     Unread(r, "sint,", "sint,5,0,1");
                 }},
        DumpCase{"RepeatTimeNotAnInteger", "sint,1,abc,3,4,5,6,7,8,9,\r\n",
                 [](auto& r) {
                     const char* values[] = {"1", "", "3", "4", "5", "6", "7", "8", "9"};
                     for (int i = 0; i < 9; ++i) {
                         if (i != 1)
                             r.repeatTimes[static_cast<std::size_t>(i)] = values[i];
                     }
                     Unread(r, "sint,", "sint,1,abc,3,4,5,6,7,8,9,");
                 }},
        DumpCase{"MoreThanTenRepeatTimesLeaveFrameTen", "sint,1,2,3,4,5,6,7,8,9,10,11\r\n",
                 [](auto& r) {
                     for (int i = 0; i < 9; ++i)
                         r.repeatTimes[static_cast<std::size_t>(i)] = std::to_string(i + 1);
                     Unread(r, "sint,", "sint,1,2,3,4,5,6,7,8,9,10,11");
                 }},
        DumpCase{"StartDelayNotAnInteger", "soff,1,2,3,4,5,6,7,8,9,x\r\n",
                 [](auto& r) {
                     for (int i = 0; i < 9; ++i)
                         r.startDelays[static_cast<std::size_t>(i)] = std::to_string(i + 1);
                     Unread(r, "soff,", "soff,1,2,3,4,5,6,7,8,9,x");
                 }},
        DumpCase{"CalibrationWithOneValue", "calib,0.5\r\n",
                 [](auto& r) {
                     r.speedCalibration = "0.5";
                     Unread(r, "calib,", "calib,0.5");
                 }},
        DumpCase{"CalibrationNotANumber", "calib,x,0.7\r\n",
                 [](auto& r) {
                     r.fuelCalibration = "0.7";
                     Unread(r, "calib,", "calib,x,0.7");
                 }},
        DumpCase{"SeparatorWithoutBracket", "spt,;\r\n",
                 [](auto& r) { Unread(r, "spt,", "spt,;"); }},
        DumpCase{"SeparatorBracketAtLineEnd", "spt,[\r\n]\r\n",
                 [](auto& r) { Unread(r, "spt,", "spt,["); }},
        DumpCase{"UnknownRateKeepsTheFlag", "sbaud,1234,1\r\n",
                 [](auto& r) {
                     r.handshake = true;
                     Unread(r, "sbaud", "sbaud,1234,1");
                 }}),
    [](const auto& info) { return info.param.name; });

TEST(DumpParse, ReadsADumpInAnyOrderAmongOtherLines)
{
    const std::string text =
        "Configuration Mode\r\nsfx,[CR][LF]\r\npfx,>\r\nspt,[,]\r\ncalib,1.000000,0.950000\r\n"
        "mask,00FFFFFF\r\nsoff,0,0,0,0,0,0,0,0,0,0\r\nsint,2,0,0,0,0,0,0,0,0,0\r\n"
        "cbaud,250000,0\r\nsbaud,19200,0\r\nver,HW2\r\nFMS Mode\r\n";
    const ParsedConfigurationDump parsed = ParseConfigurationDump(text);
    EXPECT_EQ(parsed.version, "ver,HW2");
    EXPECT_EQ(parsed.uartRateIndex, 3);
    EXPECT_EQ(parsed.canRateIndex, 5);
    EXPECT_EQ(parsed.repeatTimes[0], "2");
    EXPECT_EQ(parsed.fuelCalibration, "0.950000");
    EXPECT_EQ(parsed.separator, ",");
    EXPECT_EQ(parsed.prefix, ">");
    EXPECT_EQ(parsed.suffix, "[CR][LF]");
    EXPECT_TRUE(parsed.unreadLines.empty());
}

TEST(DumpParse, UnreadLinesMessageNamesEveryLineOnceSafely)
{
    EXPECT_EQ(UnreadLinesMessage({}), "");
    const std::string longLine = "sint," + std::string(100, '9');
    const std::string message =
        UnreadLinesMessage({{"spt,", "spt,\x01;"}, {"sint,", longLine}});
    EXPECT_NE(message.find("\r\nspt,?;\r\n"), std::string::npos) << message;
    EXPECT_NE(message.find("\r\nsint," + std::string(55, '9') + "..."), std::string::npos);
    EXPECT_EQ(message.find(longLine), std::string::npos);
}

}  // namespace
}  // namespace tv
