#pragma once
// Number fields of the RS232 Output page and the T3 dialog, with "." whatever the locale.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "fmsmon/StoredData.h"

namespace tv {

// A decimal number with "." as separator: optional blanks around it, an optional sign, digits
// with an optional fraction and an optional exponent. Infinite or unrepresentable values are not
// numbers.
std::optional<double> ParseDecimalText(std::string_view text);

// The odometer field on leaving it: three decimals, rounded. A value with more than 8 digits before
// the point is written in exponent notation with eight significant digits ("1.2345679E+09"). A text
// that is not a number stays as typed: it is the user's to mend, never a zero to be sent; so does
// a value below zero that three decimals would show as zero ("-0.0001", "-0").
std::string NormaliseOdometerText(std::string_view text);

enum class ThresholdFormat {
    AsTyped,      // sent as typed
    OneDecimal,   // "%1.1f"
    TwoDecimals,  // "%1.2f"
};

// The field on leaving it; a text that is not a number, or a value the field cannot hold, stays
// as typed, for SET to refuse.
std::string NormaliseThresholdText(std::string_view text, ThresholdFormat format);

// What a threshold field holds: a value that a 32-bit device value carries in the field's steps
// (whole units for the fields sent as typed, tenths and hundredths for the others), from
// -ThresholdLimitText to ThresholdLimitText, written in at most ThresholdTextLimit characters
// (the widest of those values takes 12).
bool ThresholdFits(double value, ThresholdFormat format);
std::string ThresholdLimitText(ThresholdFormat format);
inline constexpr std::size_t ThresholdTextLimit = 12;

struct T3Field {
    std::string_view caption;
    ThresholdFormat format;
};

// The 22 thresholds in the device's order. Speeds are written with one decimal and accelerations
// with two; rpm, times and the percentage as typed.
extern const std::array<T3Field, T3FieldCount> T3Fields;

}  // namespace tv
