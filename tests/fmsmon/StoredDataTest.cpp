#include <gtest/gtest.h>

#include "fmsmon/StoredData.h"

namespace tv {
namespace {

// Each slot holds its own one-based position, so values[4] is "5" and a field that is lost or
// moved shows at once in the command text.
T3Values Numbered()
{
    T3Values values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::to_string(i + 1);
    return values;
}

TEST(StoredDataCommands, AreTheDevicesBytes)
{
    EXPECT_EQ(ClearTotalsCommand.size(), 43u);
    EXPECT_EQ(std::count(ClearTotalsCommand.begin(), ClearTotalsCommand.end(), ','), 19);
    EXPECT_EQ(ClearMemoryCommand, "#clrmem\r\n");
    EXPECT_EQ(OdometerCommand("12.346"), "#T2,12.346\r\n");
    EXPECT_EQ(T3RequestCommand, "#T3\r\n");
    EXPECT_EQ(T3WriteCommand(Numbered()),
              "#T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\r\n");
    T3Values withEmpty = Numbered();
    // Index 4 is the fifth field. The writer keeps both commas around an empty value, giving
    // "4,,6", so the fields behind it hold their places; refusing the empty value is the work of
    // CheckT3Values.
    withEmpty[4] = "";
    EXPECT_EQ(T3WriteCommand(withEmpty),
              "#T3,1,2,3,4,,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22\r\n");
}

struct AnswerCase {
    const char* line;
    // Counts only the fields that a comma closes: "T3,1500,1800," gives 2, while "T3,1500" gives
    // 0.
    std::size_t found;
    const char* first;
    const char* last;  // field 22, or the last found
};

TEST(T3Answer, CountsFieldsFromTheFirstComma)
{
    const AnswerCase cases[] = {
        {"T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,", 22, "1", "22"},
        // a prefix in front of "T3," is part of the line
        {"$FMS T3,1500,1800,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,\r", 22, "1500",
         "22"},
        // counted from the "T3," token: a comma inside the prefix does not shift the fields
        {"A,T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,", 22, "1", "22"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,", 0, "", ""},
        // more commas than needed: the rest is ignored
        {"T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,", 22, "1", "22"},
        // fewer fields: the complete ones are given, the rest stays empty
        {"T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22", 21, "1", "21"},
        {"T3,1500,1800,", 2, "1500", "1800"},
        {"T3,1500", 0, "", ""},
        {"T3,", 0, "", ""},
        {"", 0, "", ""},
        // an empty value between two commas is an empty field
        {"T3,,2,", 2, "", "2"},
    };
    for (const AnswerCase& c : cases) {
        const T3Answer answer = ParseT3Answer(c.line);
        EXPECT_EQ(answer.found, c.found) << c.line;
        EXPECT_EQ(answer.Complete(), c.found == T3FieldCount) << c.line;
        EXPECT_EQ(answer.fields[0], c.first) << c.line;
        // With nothing found, found - 1 would wrap round to a huge index, so field 0 is looked at
        // instead and must be empty.
        const std::size_t last = c.found == 0 ? 0 : c.found - 1;
        EXPECT_EQ(answer.fields[last], c.last) << c.line;
        // An unclosed value must not leak into the result: for "T3,1500" the text 1500 may not
        // turn up in fields[0].
        for (std::size_t i = c.found; i < T3FieldCount; ++i)
            EXPECT_TRUE(answer.fields[i].empty()) << c.line;
    }
}

TEST(T3Answer, IsTheNewestLineThatHoldsT3)
{
    const std::vector<std::string> lines = {"T3,old,", "a", "T3,1,", "b", "T3,2,", "c", "d"};
    EXPECT_EQ(FindT3AnswerLine(lines), 4u);
    // the caller gives only the lines since the question: a busy output cannot push it away
    const std::vector<std::string> busy = {"T3,1,", "a", "b", "c", "d", "e", "f", "g"};
    EXPECT_EQ(FindT3AnswerLine(busy), 0u);
    EXPECT_EQ(FindT3AnswerLine({"T3,9,", "x"}), 0u);
    EXPECT_EQ(FindT3AnswerLine({}), std::nullopt);
    // The match is case-sensitive and needs the comma right after T3.
    EXPECT_EQ(FindT3AnswerLine({"t3,1,", "T3;1"}), std::nullopt);
}

TEST(T3Values, DeviceNumbers)
{
    // The accepted form is an optional minus, digits, and optionally a point with digits on both
    // sides. Leading zeros are allowed.
    for (const char* number : {"0", "1500", "-3", "80.0", "-2.50", "007"})
        EXPECT_TRUE(IsDeviceNumber(number)) << number;
    for (const char* text : {"", "-", ".5", "5.", "+5", " 5", "5 ", "1e3", "0x1", "1.2.3", "--1",
                             "abc", "8,5"})
        EXPECT_FALSE(IsDeviceNumber(text)) << text;
}

// The field is a zero-based index, though the labels in the messages carry their own numbering. A
// null text means that only the index and the fault are compared.
struct RefusalCase {
    std::size_t field;
    const char* value;
    T3FieldFault fault;
    const char* text;
};

// `good` with the case's value in its field: that field is the one refused, for the case's fault.
void ExpectRefused(const T3Values& good, const RefusalCase& c)
{
    T3Values values = good;
    values[c.field] = c.value;
    if (c.field + 1 < T3FieldCount)
        values[c.field + 1] = "";  // a later fault is not the one named
    const auto error = CheckT3Values(values);
    ASSERT_TRUE(error.has_value()) << c.value;
    EXPECT_EQ(error->index, c.field) << c.value;
    EXPECT_EQ(error->fault, c.fault) << c.value;
    if (c.text) {
        EXPECT_EQ(T3FieldErrorText(values, *error), c.text);
    }
}

TEST(T3Values, SetIsRefusedForAFieldThatWouldShiftTheOthers)
{
    T3Values good = Numbered();
    good[2] = "80.0";
    good[6] = "-2.50";
    EXPECT_EQ(CheckT3Values(good), std::nullopt);
    const RefusalCase cases[] = {
        {4, "", T3FieldFault::Empty,
         "Threshold Speed 3 (Km/h): the field is empty.\r\nThe thresholds were not sent."},
        {0, "15,00", T3FieldFault::Comma,
         "Threshold RPM 1 (RPM): \"15,00\" holds a comma.\r\nThe thresholds were not sent."},
        {21, "80\r\n", T3FieldFault::LineBreak,
         "Threshold Faulty Brake Speed (Km/h): the field holds a line break.\r\nThe thresholds "
         "were not sent."},
        {17, "9,\n", T3FieldFault::LineBreak, nullptr},
        {13, "abc", T3FieldFault::NotANumber,
         "Threshold Over RPM RPM (RPM): \"abc\" is not a number such as 1500, 80.0 or -2.50."
         "\r\nThe thresholds were not sent."},
        {5, "1e3", T3FieldFault::NotANumber, nullptr},
        {5, "1234567890 1234567890 1234567890", T3FieldFault::NotANumber,
         "Threshold Idle Time (s): \"1234567890 1234567890 12...\" is not a number such as 1500, "
         "80.0 or -2.50.\r\nThe thresholds were not sent."},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(good, c);
}

// What a field holds: a value that a 32-bit device value carries in the field's steps (whole
// units, tenths or hundredths), in at most 12 characters.
TEST(T3Values, SetIsRefusedForAValueTheFieldCannotHold)
{
    T3Values good = Numbered();
    good[0] = "2147483647";
    good[1] = "-2147483647";
    good[2] = "214748364.7";
    good[6] = "-21474836.47";
    good[13] = "1500.7";
    EXPECT_EQ(CheckT3Values(good), std::nullopt);
    const std::string hundreds(300, '0');
    const std::string huge = "1" + hundreds + ".0";  // 1e300 written out with one decimal
    const std::string tooHugeForADouble = "1" + hundreds + hundreds;
    const std::string longFraction = "0." + hundreds + "1";
    const RefusalCase cases[] = {
        {2, "1000000000.0", T3FieldFault::OutOfRange,
         "Threshold Speed 1 (Km/h): \"1000000000.0\" is outside what the field holds, "
         "-214748364.7 to 214748364.7.\r\nThe thresholds were not sent."},
        {6, "21474836.48", T3FieldFault::OutOfRange,
         "Threshold Harsh Break (m/s2): \"21474836.48\" is outside what the field holds, "
         "-21474836.47 to 21474836.47.\r\nThe thresholds were not sent."},
        {0, "2147483648", T3FieldFault::OutOfRange,
         "Threshold RPM 1 (RPM): \"2147483648\" is outside what the field holds, -2147483647 to "
         "2147483647.\r\nThe thresholds were not sent."},
        {3, "-214748364.8", T3FieldFault::OutOfRange, nullptr},
        // as "1e300" in a decimal field used to be written out and sent
        {4, huge.c_str(), T3FieldFault::OutOfRange,
         "Threshold Speed 3 (Km/h): \"100000000000000000000000...\" is outside what the field "
         "holds, -214748364.7 to 214748364.7.\r\nThe thresholds were not sent."},
        {4, tooHugeForADouble.c_str(), T3FieldFault::OutOfRange, nullptr},
        // an exponent is no number the device reads, but so large a value is named as such
        {5, "1e300", T3FieldFault::OutOfRange,
         "Threshold Idle Time (s): \"1e300\" is outside what the field holds, -2147483647 to "
         "2147483647.\r\nThe thresholds were not sent."},
        {13, "1500.000000001", T3FieldFault::TooLong,
         "Threshold Over RPM RPM (RPM): \"1500.000000001\" is longer than the 12 characters the "
         "field holds.\r\nThe thresholds were not sent."},
        {17, longFraction.c_str(), T3FieldFault::TooLong, nullptr},
    };
    for (const RefusalCase& c : cases)
        ExpectRefused(good, c);
}

struct OdometerCase {
    const char* text;
    // Nullopt marks a text that may be sent.
    std::optional<OdometerFault> fault;
    const char* message;  // the first line of the refusal, where it matters
};

TEST(Odometer, OnlyADeviceNumberOfZeroOrMoreIsSent)
{
    const OdometerCase cases[] = {
        {"0.000", std::nullopt, nullptr},
        {"12.346", std::nullopt, nullptr},
        {"99999999.999", std::nullopt, nullptr},
        {"", OdometerFault::Empty, "Odometer: the field is empty."},
        {"  ", OdometerFault::Empty, nullptr},
        {"123456,7", OdometerFault::Comma,
         "Odometer: \"123456,7\" holds a comma; the decimals follow a point, as in 123456.789."},
        {"12.5,3", OdometerFault::Comma, nullptr},
        {"abc", OdometerFault::NotANumber,
         "Odometer: \"abc\" is not a number of kilometres such as 123456.789."},
        {"inf", OdometerFault::NotANumber, nullptr},
        {"nan", OdometerFault::NotANumber, nullptr},
        {"1e999", OdometerFault::NotANumber, nullptr},
        {"12.3.4", OdometerFault::NotANumber, nullptr},
        {"12\r\n#clrmem", OdometerFault::NotANumber, nullptr},
        {"-5.000", OdometerFault::Negative, "Odometer: \"-5.000\" is below zero."},
        {"-0.001", OdometerFault::Negative, nullptr},
        {"-0.0001", OdometerFault::Negative, "Odometer: \"-0.0001\" is below zero."},
        {"-0", OdometerFault::Negative,
         "Odometer: \"-0\" has a minus sign; the odometer takes no value below zero."},
        {"-0.000", OdometerFault::Negative, nullptr},
        {"1.2345679E+08", OdometerFault::TooLarge,
         "Odometer: \"1.2345679E+08\" is too large; the odometer goes up to 99999999.999 km."},
        {"123456789.000", OdometerFault::TooLarge, nullptr},
        {"99999999.9996", OdometerFault::TooLarge, nullptr},  // rounds up to nine digits
        // numbers the field's rule has not written out yet
        {"1e3", OdometerFault::NotANumber, nullptr},
        {" 12.000", OdometerFault::NotANumber, nullptr},
        {"+12.000", OdometerFault::NotANumber, nullptr},
    };
    for (const OdometerCase& c : cases) {
        EXPECT_EQ(CheckOdometerText(c.text), c.fault) << c.text;
        if (c.message) {
            ASSERT_TRUE(c.fault.has_value());
            EXPECT_EQ(OdometerErrorText(c.text, *c.fault),
                      std::string(c.message) + "\r\nThe odometer was not set.");
        }
    }
}

}  // namespace
}  // namespace tv
