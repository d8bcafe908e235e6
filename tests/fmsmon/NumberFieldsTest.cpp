#include <gtest/gtest.h>

#include "fmsmon/NumberFields.h"

namespace tv {
namespace {

struct NormaliseCase {
    const char* text;
    const char* odometer;
    const char* oneDecimal;
    const char* twoDecimals;
};

class NumberFieldsTest : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NumberFieldsTest, NormaliseWithAPointWhateverTheLocale)
{
    const NormaliseCase& c = GetParam();
    EXPECT_EQ(NormaliseOdometerText(c.text), c.odometer);
    EXPECT_EQ(NormaliseThresholdText(c.text, ThresholdFormat::OneDecimal), c.oneDecimal);
    EXPECT_EQ(NormaliseThresholdText(c.text, ThresholdFormat::TwoDecimals), c.twoDecimals);
    // AsTyped returns the text untouched, including the blanks and the sign of " +1.5e2 ".
    EXPECT_EQ(NormaliseThresholdText(c.text, ThresholdFormat::AsTyped), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NumberFieldsTest,
    ::testing::Values(NormaliseCase{"12", "12.000", "12.0", "12.00"},
                      NormaliseCase{"12.3456", "12.346", "12.3", "12.35"},
                      NormaliseCase{"80", "80.000", "80.0", "80.00"},
                      NormaliseCase{"2", "2.000", "2.0", "2.00"},
                      NormaliseCase{" +1.5e2 ", "150.000", "150.0", "150.00"},
                      NormaliseCase{".5", "0.500", "0.5", "0.50"},
                      NormaliseCase{"-3.25", "-3.250", "-3.2", "-3.25"},
                      // below zero: kept as typed where three decimals would show it as zero
                      NormaliseCase{"-0.0001", "-0.0001", "0.0", "0.00"},
                      NormaliseCase{"-0.0004", "-0.0004", "0.0", "0.00"},
                      NormaliseCase{"-0", "-0", "0.0", "0.00"},
                      NormaliseCase{"-0.0006", "-0.001", "0.0", "0.00"},
                      NormaliseCase{"12345678.9", "12345678.900", "12345678.9", "12345678.90"},
                      // more hundredths than a two-decimal field holds: kept for SET to refuse
                      NormaliseCase{"123456789", "1.2345679E+08", "123456789.0", "123456789"},
                      NormaliseCase{"1e3", "1000.000", "1000.0", "1000.00"},
                      // not numbers: left for the user to mend, never made a zero
                      NormaliseCase{"abc", "abc", "abc", "abc"},
                      NormaliseCase{"", "", "", ""},
                      NormaliseCase{"12,5", "12,5", "12,5", "12,5"},
                      NormaliseCase{"123456,7", "123456,7", "123456,7", "123456,7"},
                      NormaliseCase{"1e", "1e", "1e", "1e"},
                      NormaliseCase{"inf", "inf", "inf", "inf"},
                      NormaliseCase{"nan", "nan", "nan", "nan"},
                      NormaliseCase{"0x10", "0x10", "0x10", "0x10"},
                      NormaliseCase{"1e999", "1e999", "1e999", "1e999"}));

// A value the field cannot hold is not written out (1e300 would be 300 digits): it stays as
// typed, for SET to refuse by name.
TEST(NumberFields, AThresholdTheFieldCannotHoldStaysAsTyped)
{
    EXPECT_EQ(NormaliseThresholdText("1e300", ThresholdFormat::OneDecimal), "1e300");
    EXPECT_EQ(NormaliseThresholdText("1e300", ThresholdFormat::TwoDecimals), "1e300");
    EXPECT_EQ(NormaliseThresholdText("-1e9", ThresholdFormat::OneDecimal), "-1e9");
    EXPECT_EQ(NormaliseThresholdText("2147483.648e2", ThresholdFormat::OneDecimal),
              "2147483.648e2");
    EXPECT_EQ(NormaliseThresholdText("21474836.5", ThresholdFormat::TwoDecimals), "21474836.5");
    // the largest values each format holds are written out
    EXPECT_EQ(NormaliseThresholdText("2147483.647e2", ThresholdFormat::OneDecimal), "214748364.7");
    EXPECT_EQ(NormaliseThresholdText("-21474836.47", ThresholdFormat::TwoDecimals),
              "-21474836.47");
    EXPECT_EQ(NormaliseThresholdText("1e300", ThresholdFormat::AsTyped), "1e300");
}

TEST(NumberFields, T3FieldsFormats)
{
    // fields 1, 3 and 7 as the dialog describes them; 17 to 22 speeds one decimal, the rest typed
    EXPECT_EQ(T3Fields[0].caption, "Threshold RPM 1 (RPM)");
    // The table counts from 0, so field 1 is at index 0 and field 22 at index 21.
    EXPECT_EQ(T3Fields[0].format, ThresholdFormat::AsTyped);
    EXPECT_EQ(T3Fields[2].format, ThresholdFormat::OneDecimal);
    EXPECT_EQ(T3Fields[6].format, ThresholdFormat::TwoDecimals);
    EXPECT_EQ(T3Fields[21].caption, "Threshold Faulty Brake Speed (Km/h)");
    EXPECT_EQ(NormaliseThresholdText("1500.7", T3Fields[0].format), "1500.7");
    int oneDecimal = 0;
    int twoDecimals = 0;
    for (const T3Field& field : T3Fields) {
        // A comparison adds 1 when true and 0 when false, which makes these sums counts of fields.
        oneDecimal += field.format == ThresholdFormat::OneDecimal;
        twoDecimals += field.format == ThresholdFormat::TwoDecimals;
        // Comparing the two truth values checks both directions: a field in Km/h must have one
        // decimal, and a field with one decimal must be in Km/h.
        EXPECT_EQ(field.format == ThresholdFormat::OneDecimal,
                  field.caption.find("(Km/h)") != std::string_view::npos)
            << field.caption;
    }
    // The totals catch a field whose caption and format were changed together, which the check in
    // the loop would let through.
    EXPECT_EQ(oneDecimal, 9);
    EXPECT_EQ(twoDecimals, 4);
}

}  // namespace
}  // namespace tv
