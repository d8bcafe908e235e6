/*
 * Checks how configuration text becomes a parsed result, both for a device's dump and for a saved
 * file. A table of common cases runs through both parsers, and a smaller table for each covers
 * where they part: the dump parser finds a key anywhere in the text, the file parser only at the
 * start of a line and in a stricter form. Each case describes its result as changes to an empty
 * one, and the whole result is compared, so a field set by mistake fails the test too. The last
 * tests cover complete texts and the message that lists unread lines.
 */
#include <gtest/gtest.h>

#include <functional>

#include "config/ConfigurationDump.h"
#include "config/ConfigurationWriter.h"
#include "config/DeviceConfiguration.h"
#include "sim/DeviceConfig.h"

namespace tv {
namespace {

using Expect = std::function<void(ParsedConfigurationDump&)>;

struct DumpCase {
    const char* name;
    std::string text;
    Expect expect;  // changes an empty result into the expected one
    // Counts the setting lines that were read. The version line is not counted, so the Version
    // case keeps 0 although its text is stored.
    int readLines = 0;
};

// Box n takes bit n of the word, counted from the lowest, and bits from MaskBoxCount up are
// dropped. For example, 0xA5 is 10100101 in binary, so boxes 0, 2, 5 and 7 are on.
std::array<bool, MaskBoxCount> Bits(std::uint32_t word)
{
    std::array<bool, MaskBoxCount> bits{};
    for (int bit = 0; bit < MaskBoxCount; ++bit)
        bits[static_cast<std::size_t>(bit)] = ((word >> bit) & 1) != 0;
    return bits;
}

// The line is given without its CR LF. The key is the parser's search text, which has no comma for
// the two rates ("sbaud", "cbaud") but has one for the other settings.
void Unread(ParsedConfigurationDump& r, const char* key, const char* line)
{
    r.unreadLines.push_back({key, line});
}

ParsedConfigurationDump Expected(const DumpCase& c)
{
    // Every read starts by unchecking Handshake and AutoBaud.
    ParsedConfigurationDump expected;
    // This has to come before the case's own changes, since a case may set either flag to true or
    // reset it. False and reset are different results: false unchecks the box, while reset means
    // that the parser says nothing about it.
    expected.handshake = expected.autoBaud = false;
    c.expect(expected);
    expected.readLines = c.readLines;
    return expected;
}

class DumpParseTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpParseTest, SetsWhatEachStepReads)
{
    // Comparing the whole result also proves that the parser left alone the settings which the
    // text does not mention.
    EXPECT_EQ(ParseConfigurationDump(GetParam().text), Expected(GetParam()));
}

// Read alike from a dump and from a file.
const DumpCase CommonCases[] = {
    {"Uart115200AndHandshake", "sbaud,115200,1\r\n",
     [](auto& r) { r.handshake = true, r.uartRateIndex = 6; }, 1},
    {"UartShortFormIsHandshakeOff", "sbaud,9600\r\n",
     [](auto& r) { r.handshake = false, r.uartRateIndex = 2; }, 1},
    {"Can1000000IsNot100000", "cbaud,1000000,0\r\n",
     [](auto& r) { r.autoBaud = false, r.canRateIndex = 7; }, 1},
    {"Can500000IsNot50000AndAutoBaud", "cbaud,500000,1\r\n",
     [](auto& r) { r.autoBaud = true, r.canRateIndex = 6; }, 1},
    {"UnknownRateSetsNothing", "sbaud,1234,1\r\n",
     [](auto& r) {
         r.handshake.reset();  // a line that could not be read leaves Handshake as it was
         Unread(r, "sbaud", "sbaud,1234,1");
     }},
    {"MaskAllTwentyFourBits", "mask,00FFFFFF\r\n", [](auto& r) { r.maskBits = Bits(0xFFFFFF); },
     1},
    {"MaskBits17To20", "mask,001FFFFF\r\n", [](auto& r) { r.maskBits = Bits(0x1FFFFF); }, 1},
    {"MaskReservedBitsClear", "mask,0001FFFF\r\n", [](auto& r) { r.maskBits = Bits(0x1FFFF); },
     1},
    {"MaskEngineSpeedOnly", "mask,00000001\r\n", [](auto& r) { r.maskBits = Bits(1); }, 1},
    {"MaskLowerCaseAndShort", "mask,a5\r\n", [](auto& r) { r.maskBits = Bits(0xA5); }, 1},
    {"Separator", "spt,[;]\r\n", [](auto& r) { r.separator = ";"; }, 1},
    // Values the page's rules would refuse are kept as read.
    {"SeparatorOutsideAsciiAsRead", "spt,[\xA7]\r\n", [](auto& r) { r.separator = "\xA7"; }, 1},
    {"SeparatorWithoutBracket", "spt,;\r\n", [](auto& r) { Unread(r, "spt,", "spt,;"); }},
    {"PrefixTokensStay", "pfx,[NULL]\r\n", [](auto& r) { r.prefix = "[NULL]"; }, 1},
    {"PrefixAfterFirstComma", "pfx,a,b\r\n", [](auto& r) { r.prefix = "a,b"; }, 1},
    {"EmptySuffix", "sfx,\r\n", [](auto& r) { r.suffix = ""; }, 1},
    {"RepeatTimes", "sint,5,0,1,0,0,0,0,0,0,2\r\n",
     [](auto& r) {
         // The list also shows that a zero is stored as "0" and not left unset, so all ten entries
         // are filled.
         const char* values[] = {"5", "0", "1", "0", "0", "0", "0", "0", "0", "2"};
         for (int i = 0; i < 10; ++i)
             r.repeatTimes[static_cast<std::size_t>(i)] = values[i];
     },
     1},
    {"RepeatTimesEndValid", "sint,-1,+2,007,0,0,0,0,0,0,-2147483648\r\n",
     [](auto& r) {
         // Repeat times are stored as normalised numbers: +2 becomes "2", 007 becomes "7", and
         // negative values become "0", down to -2147483648, the lowest value of a 32-bit integer.
         const char* values[] = {"0", "2", "7", "0", "0", "0", "0", "0", "0", "0"};
         for (int i = 0; i < 10; ++i)
             r.repeatTimes[static_cast<std::size_t>(i)] = values[i];
     },
     1},
    {"StartDelaysAsTheyStand", "soff,007,+1,-2,3,4,5,6,7,8,9\r\n",
     [](auto& r) {
         // Unlike repeat times, start delays keep their text once it has been recognised as an
         // integer, so the leading zeros, the plus sign and the negative value all survive.
         const char* values[] = {"007", "+1", "-2", "3", "4", "5", "6", "7", "8", "9"};
         for (int i = 0; i < 10; ++i)
             r.startDelays[static_cast<std::size_t>(i)] = values[i];
     },
     1},
    // A line is read whole or not at all.
    {"FewerThanTenRepeatTimes", "sint,5,0,1\r\n",
     [](auto& r) { Unread(r, "sint,", "sint,5,0,1"); }},
    {"RepeatTimeNotAnInteger", "sint,1,abc,3,4,5,6,7,8,9,\r\n",
     [](auto& r) { Unread(r, "sint,", "sint,1,abc,3,4,5,6,7,8,9,"); }},
    {"MoreThanTenRepeatTimes", "sint,1,2,3,4,5,6,7,8,9,10,11\r\n",
     [](auto& r) { Unread(r, "sint,", "sint,1,2,3,4,5,6,7,8,9,10,11"); }},
    {"StartDelayNotAnInteger", "soff,1,2,3,4,5,6,7,8,9,x\r\n",
     [](auto& r) { Unread(r, "soff,", "soff,1,2,3,4,5,6,7,8,9,x"); }},
    {"Calibration", "calib,0.5,1.250000\r\n",
     [](auto& r) { r.speedCalibration = "0.500000", r.fuelCalibration = "1.250000"; }, 1},
    {"CalibrationOutsideTheRulesAsRead", "calib,7,2.500000\r\n",
     [](auto& r) { r.speedCalibration = "7", r.fuelCalibration = "2.500000"; }, 1},
    {"CalibrationWithOneValue", "calib,7\r\n", [](auto& r) { Unread(r, "calib,", "calib,7"); }},
    {"CalibrationNotANumber", "calib,x,0.7\r\n",
     [](auto& r) { Unread(r, "calib,", "calib,x,0.7"); }},
    {"Version", "junk\r\nver,HW2_SW1_v3.4.44-sha9\r\n",
     [](auto& r) { r.version = "ver,HW2_SW1_v3.4.44-sha9"; }},
    {"NoLines", "Configuration Mode\r\n\r\nother,1\r\n", [](auto&) {}},
    {"EmptyText", "", [](auto&) {}},
    {"CaseSensitiveKeys", "SBAUD,9600,1\r\nSfx,a\r\n", [](auto&) {}},
    {"FirstLineOfAKeyCounts", "pfx,a\r\npfx,b\r\n", [](auto& r) { r.prefix = "a"; }, 1},
};

// The same table is used again for the file parser below, so a case added to it must hold for
// both. The name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores, without duplicates.
INSTANTIATE_TEST_SUITE_P(Common, DumpParseTest, ::testing::ValuesIn(CommonCases),
                         [](const auto& info) { return info.param.name; });

// A dump is read as leniently as the device's lines need.
INSTANTIATE_TEST_SUITE_P(
    Dump, DumpParseTest,
    ::testing::Values(
        DumpCase{"MaskNotHexUnchecksAll", "mask,0000000G\r\n",
                 [](auto& r) { r.maskBits = Bits(0); }, 1},
        DumpCase{"MaskEmpty", "mask,\r\n", [](auto& r) { r.maskBits = Bits(0); }, 1},
        DumpCase{"VersionWithoutCrLfIsEmptyAndUnread", "ver,HW2",
                 [](auto& r) {
                     // The version ends up empty, not unset, and the line is also reported as
                     // unread. Both have to be expected for the results to match.
                     r.version = "";
                     Unread(r, "ver,", "ver,HW2");
                 }},
        // A line whose CR LF never came could not be read: it is named, and sets nothing.
        DumpCase{"NoCrLfAfterTheKey", "sfx,[CR]\nsbaud,9600,1\rcbaud,50000,1",
                 [](auto& r) {
                     r.handshake.reset();
                     r.autoBaud.reset();
                     // A lone CR or LF does not end a line, so the text of each key runs from the
                     // key to the end of the input and the three lines overlap. They are reported
                     // in the order in which the parser looks for its keys, not in text order: sfx
                     // stands first in the text but comes last here.
                     Unread(r, "sbaud", "sbaud,9600,1\rcbaud,50000,1");
                     Unread(r, "cbaud", "cbaud,50000,1");
                     Unread(r, "sfx,", "sfx,[CR]\nsbaud,9600,1\rcbaud,50000,1");
                 }},
        DumpCase{"LastLineWithoutItsEnd", "sbaud,9600,0\r\nsfx,[CR",
                 [](auto& r) {
                     // The complete first line still counts, as 9600 has index 2 and its 0 keeps
                     // Handshake off. Only the cut-off suffix line is reported.
                     r.uartRateIndex = 2;
                     Unread(r, "sfx,", "sfx,[CR");
                 },
                 1},
        DumpCase{"FirstOccurrenceAnywhere", "xsbaud,9600,1 and more\r\nsbaud,2400,0\r\n",
                 [](auto& r) { r.handshake = false, r.uartRateIndex = 2; }, 1},
        DumpCase{"SeparatorAfterTheFirstBracket", "spt,x[;;]\r\n",
                 [](auto& r) { r.separator = ";"; }, 1},
        DumpCase{"SeparatorBracketAtLineEnd", "spt,[\r\n]\r\n",
                 [](auto& r) { Unread(r, "spt,", "spt,["); }}),
    [](const auto& info) { return info.param.name; });

// A type of its own lets the common cases run a second time against the other parser.
class FileParseTest : public ::testing::TestWithParam<DumpCase> {};

TEST_P(FileParseTest, SetsWhatEachLineHoldsInTheWrittenForm)
{
    EXPECT_EQ(ParseConfigurationFile(GetParam().text), Expected(GetParam()));
}

// The handling of bad values, duplicate keys and key case in this table is thereby held to be the
// same for files and dumps.
INSTANTIATE_TEST_SUITE_P(Common, FileParseTest, ::testing::ValuesIn(CommonCases),
                         [](const auto& info) { return info.param.name; });

// A file's lines are read only where a line starts, and only in the form the program writes.
INSTANTIATE_TEST_SUITE_P(
    File, FileParseTest,
    ::testing::Values(
        DumpCase{"KeysOnlyWhereALineStarts",
                 "A README: the suffix is set with sfx, then its text; see also mask, sint,\r\n"
                 " calib,7,0.5\r\nver,X\r\n",
                 [](auto& r) { r.version = "ver,X"; }},
        DumpCase{"MaskNotHexIsUnread", "mask,0000000G\r\n",
                 [](auto& r) { Unread(r, "mask,", "mask,0000000G"); }},
        DumpCase{"MaskEmptyIsUnread", "mask,\r\n", [](auto& r) { Unread(r, "mask,", "mask,"); }},
        DumpCase{"RateWithMoreIsUnread", "sbaud,9600,1 and more\r\ncbaud,500000,2\r\n",
                 [](auto& r) {
                     r.handshake.reset();
                     r.autoBaud.reset();
                     // The file parser wants the line to end after the flag. A dump with the same
                     // kind of trailing text is read as 9600 with Handshake off, as
                     // FirstOccurrenceAnywhere shows.
                     Unread(r, "sbaud", "sbaud,9600,1 and more");
                     // The flag must be 0 or 1. With 2 the whole line is refused, so the rate
                     // 500000 is not taken either.
                     Unread(r, "cbaud", "cbaud,500000,2");
                 }},
        DumpCase{"RateThatOnlyStartsAKnownOneIsUnread", "sbaud,24000,1\r\n",
                 [](auto& r) {
                     // Matching by the first digits would take 24000 for 2400. Only Handshake is
                     // reset, because the text has no cbaud line and AutoBaud therefore keeps its
                     // initial false.
                     r.handshake.reset();
                     Unread(r, "sbaud", "sbaud,24000,1");
                 }},
        DumpCase{"ClosingBracketSeparator", "spt,[]]\r\n", [](auto& r) { r.separator = "]"; }, 1},
        DumpCase{"SeparatorOfTwoCharactersAsRead", "spt,[;;]\r\n",
                 [](auto& r) { r.separator = ";;"; }, 1},
        DumpCase{"LastLineWithoutItsEnd", "sfx,[CR]\nsbaud,9600,1",
                 [](auto& r) { Unread(r, "sfx,", "sfx,[CR]\nsbaud,9600,1"); }},
        DumpCase{"SeparatorWithTextAfterIsUnread", "spt,[;]x\r\n",
                 [](auto& r) { Unread(r, "spt,", "spt,[;]x"); }},
        DumpCase{"NoSeparatorIsUnread", "spt,[]\r\n",
                 [](auto& r) { Unread(r, "spt,", "spt,[]"); }}),
    [](const auto& info) { return info.param.name; });

// What the program saves, and what the device sends kept as a file, read exactly as a dump.
TEST(FileParse, SavedFilesAndDeviceDumpsReadAsDumps)
{
    DeviceConfiguration saved = DefaultConfiguration();
    saved.version = "ver,HW2_SW1_v3.4.44-sha9";
    // The prefix mixes a bracketed token, a character outside ASCII and a comma, so it would be
    // cut short if the value ended at a comma.
    saved.prefix = "[CR]\xE2\x86\x92,x";
    sim::DeviceConfig device;
    device.separator = ';';
    device.prefix = "\r";
    device.speedCalibration = 0.25;
    for (const std::string& text :
         {FormatConfigurationFile(saved), FormatConfigurationFile(DefaultConfiguration()),
          sim::FormatDump(device, "HW2_SW1_v3.4.44-sha9")}) {
        const ParsedConfigurationDump file = ParseConfigurationFile(text);
        // Both parsers get the same text, so this finds any place where the stricter file form
        // refuses something that the program or the simulated device writes.
        EXPECT_EQ(file, ParseConfigurationDump(text)) << text;
        // Nine is one for each setting line: sbaud, cbaud, sint, soff, mask, calib, spt, pfx and
        // sfx.
        EXPECT_EQ(file.readLines, 9) << text;
        EXPECT_TRUE(file.unreadLines.empty()) << text;
    }
}

TEST(DumpParse, ReadsADumpInAnyOrderAmongOtherLines)
{
    // The settings stand in the reverse of their usual order, between a header and a closing line
    // that hold no key. A parser that moved forward through the text key by key would miss most of
    // them.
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
    // With nothing unread the message is empty, without any introduction.
    EXPECT_EQ(UnreadLinesMessage({}), "");
    const std::string longLine = "sint," + std::string(100, '9');
    // The control character 0x01 has to appear as a question mark, so that raw bytes from a line
    // do not reach the message.
    const std::string message =
        UnreadLinesMessage({{"spt,", "spt,\x01;"}, {"sint,", longLine}});
    EXPECT_NE(message.find("\r\nspt,?;\r\n"), std::string::npos) << message;
    // A long line is cut after 60 characters: the 5 of "sint," and 55 of the 100 nines, followed
    // by three dots.
    EXPECT_NE(message.find("\r\nsint," + std::string(55, '9') + "..."), std::string::npos);
    EXPECT_EQ(message.find(longLine), std::string::npos);
}

}  // namespace
}  // namespace tv
