/*
 * Runs the text rules behind the Settings page's edit fields as plain functions, without a window.
 * Tables of typed texts are compared with the corrected text and with what the rule reports beside
 * it: a tick, the state of the mask group or a message. An empty optional means that the rule has
 * no value, no opinion or no message to give.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "config/EditingRules.h"

namespace tv {
namespace {

// An empty value marks a text that must be refused.
struct IntegerCase {
    std::string text;
    std::optional<std::int32_t> value;
};

TEST(EditingRules, IntegerTexts)
{
    // The limits are those of 32 bits: 2147483647 is read, while one more gives no value instead
    // of wrapping round. Leading zeros and a plus sign are accepted; blanks and hexadecimal
    // prefixes are not.
    const IntegerCase cases[] = {
        {"0", 0},          {"007", 7},         {"+5", 5},          {"-5", -5},
        {"-0", 0},         {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"2147483648", {}}, {"-2147483649", {}}, {"99999999999999999999", {}},
        {"", {}},          {"-", {}},          {"+", {}},          {" 5", {}},
        {"5 ", {}},        {"0x10", {}},       {"$10", {}},        {"1.0", {}},
        {"abc", {}},       {"5a", {}},         {"--5", {}},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(ParseIntegerText(c.text), c.value) << '"' << c.text << '"';
    // Written as a subtraction because 2147483648 does not fit a 32-bit int literal.
    EXPECT_EQ(CanonicalIntegerText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(CanonicalIntegerText(7), "7");
}

// Frames count from 1. "other" is the state of the second box of the pair formed by frames 1 and
// 2, which share the mask group; for the later frames in the table "group" is empty.
struct FrameCase {
    int k;
    bool ticked;
    std::string text;
    bool other;
    std::string repeatTime;
    std::optional<bool> group;
};

TEST(EditingRules, FrameRule)
{
    // A ticked frame keeps a positive time, rewritten as "7" for "007". An exact "0", a negative
    // time or a text that is no integer takes the frame's default: 2 for frame 1, 5 for frame 2,
    // 10 for the others here. Unticking gives "0" whatever the text was.
    const FrameCase cases[] = {
        {1, true, "0", false, "2", true},     // Readable table's default, group enabled
        {2, true, "0", false, "5", true},
        {3, true, "abc", false, "10", {}},    // T1 frame with a text that is not an integer
        {10, true, "", false, "10", {}},
        {4, true, "007", false, "7", {}},
        {4, true, "-4", false, "10", {}},     // a negative time is no repeat time
        {1, true, "-1", false, "2", true},
        {4, true, "00", false, "0", {}},      // only exactly "0" takes the default
        {1, false, "5", true, "0", true},     // Spreadsheet still on: group stays enabled
        {1, false, "5", false, "0", false},
        {2, false, "5", false, "0", false},
        {3, false, "abc", true, "0", {}},
    };
    for (const FrameCase& c : cases) {
        const FrameRuleResult r = FrameRule(c.k, c.ticked, c.text, c.other);
        EXPECT_EQ(r.repeatTime, c.repeatTime) << c.k << " " << c.text;
        EXPECT_EQ(r.maskGroupEnabled, c.group) << c.k << " " << c.text;
    }
}

struct TextTickCase {
    std::string text;
    std::string result;
    bool ticked;
};

TEST(EditingRules, RepeatTimeRuleAndEdit10Change)
{
    const TextTickCase cases[] = {
        {"007", "7", true}, {"0", "0", false},   {"-5", "0", false},  {"abc", "0", false},
        {"", "0", false},   {"+12", "12", true}, {"4294967296", "0", false},
        {"-0", "0", false}, {"-2147483648", "0", false},
    };
    for (const TextTickCase& c : cases) {
        const RepeatTimeRuleResult r = RepeatTimeRule(c.text);
        EXPECT_EQ(r.text, c.result) << c.text;
        EXPECT_EQ(r.ticked, c.ticked) << c.text;
        // Both rules give the same text and flag, but the page model uses them differently:
        // finishing an edit can untick the frame, while typing in Edit10 cannot.
        const Edit10ChangeResult change = Edit10Change(c.text);
        EXPECT_EQ(change.text, c.result) << c.text;
        EXPECT_EQ(change.tick, c.ticked) << c.text;
    }
}

TEST(EditingRules, StartDelayRule)
{
    // Unlike a repeat time, a negative delay is kept. "1e3" is no integer text and becomes "0".
    const std::pair<std::string, std::string> cases[] = {
        {"007", "7"}, {"-3", "-3"}, {"x", "0"}, {"", "0"}, {"1e3", "0"}};
    for (const auto& [text, result] : cases)
        EXPECT_EQ(StartDelayRule(text), result) << text;
}

struct MessageCase {
    std::string text;
    std::string result;
    bool message;
};

TEST(EditingRules, SeparatorRule)
{
    const std::string tooLong = "Only one character in field separator ";
    const std::string notAByte = "Only one ASCII character in field separator";
    // The first character decides. If it is one usable byte it is kept and the rest is dropped
    // with tooLong; otherwise a comma takes its place with notAByte, even when more text follows.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", ",", ""},
        {";", ";", ""},
        {"\t", "\t", ""},
        {";;", ";", tooLong},
        {"abc", "a", tooLong},
        {";\xC2\xA7", ";", tooLong},
        // One character, but more than one byte on the line.
        {"\xC2\xA7", ",", notAByte},
        {"\xE2\x82\xAC", ",", notAByte},
        {"\xC2\xA7x", ",", notAByte},
        {"\xA7", ",", notAByte},  // a byte that is no UTF-8 character
        // Bytes that would end or cut the line that carries the separator.
        {"\r", ",", notAByte},
        {"\n", ",", notAByte},
        {std::string(1, '\0'), ",", notAByte},
    };
    for (const auto& [text, result, message] : cases) {
        const RuleTextResult r = SeparatorRule(text);
        EXPECT_EQ(r.text, result) << text;
        // A missing message compares equal to the empty string in the table.
        EXPECT_EQ(std::string(r.message.value_or("")), message) << text;
    }
}

TEST(EditingRules, CalibrationRule)
{
    // The range is checked after rounding to six decimals: "0.0000005" becomes 0.000001 and
    // passes, while "1.9999995" becomes 2.000000 and falls back to 1.000000. A valid "1" yields
    // that same text, so only the message tells a refusal from an accepted value.
    const MessageCase cases[] = {
        {"0.5", "0.500000", false},
        {"0.0000004", "1.000000", true},
        {"2", "1.000000", true},
        {"1.9999994", "1.999999", false},
        {"1.9999995", "1.000000", true},  // rounds to 2.000000
        {"0.0000005", "0.000001", false}, // half-way rounds up
        {"0.000001", "0.000001", false},
        {"1", "1.000000", false},
        {"0001.25", "1.250000", false},
        {".5", "0.500000", false},
        {"1.", "1.000000", false},
        {"5e-1", "0.500000", false},
        {"+0.75", "0.750000", false},
        {"-0.5", "1.000000", true},
        {"0", "1.000000", true},
        {"-0", "1.000000", true},
        {"abc", "1.000000", true},
        {"0,5", "1.000000", true},
        {"", "1.000000", true},
        {" 0.5", "1.000000", true},
        {"inf", "1.000000", true},
        {"12", "1.000000", true},
        {"1e999999999999999", "1.000000", true},
        {"1e-999999999999999", "1.000000", true},
        {"0.99999999999999999999999", "1.000000", false},
    };
    for (const MessageCase& c : cases) {
        const RuleTextResult r = CalibrationRule(c.text);
        EXPECT_EQ(r.text, c.result) << c.text;
        EXPECT_EQ(r.message.has_value(), c.message) << c.text;
        if (r.message) {
            EXPECT_EQ(*r.message, "Calibration coefficients is between 0.000001 .. 1.999999");
        }
    }
}

TEST(EditingRules, CheckGroup1ClickRunsEdit1ThenEdit2)
{
    // Each text is judged by itself: the invalid "x" in Edit2 does not disturb the result for
    // Edit1.
    const auto results = CheckGroup1Click("007", "x");
    EXPECT_EQ(results[0].text, "7");
    EXPECT_TRUE(results[0].ticked);
    EXPECT_EQ(results[1].text, "0");
    EXPECT_FALSE(results[1].ticked);
}

TEST(EditingRules, FrameStateFromRepeatTime)
{
    EXPECT_EQ(FrameEnabledFromRepeatTime("5"), true);
    EXPECT_EQ(FrameEnabledFromRepeatTime("0"), false);
    EXPECT_EQ(FrameEnabledFromRepeatTime("-1"), false);
    // A text that is no integer says neither on nor off, unlike "0" and "-1", which both mean off.
    EXPECT_EQ(FrameEnabledFromRepeatTime("abc"), std::nullopt);
}

}  // namespace
}  // namespace tv
