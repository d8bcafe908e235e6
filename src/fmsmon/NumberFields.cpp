/*
 * Checks what a user typed as a number and rewrites it in the form a field shows. Text passes a
 * strict shape check before it is converted, and the value is then range-checked and written back
 * with a fixed number of decimals. A text that fails a step comes back unchanged instead of being
 * replaced by a default. Conversion goes through from_chars and to_chars, which ignore the locale,
 * so a decimal comma is refused on every system.
 */
#include "fmsmon/NumberFields.h"

#include <charconv>
#include <cmath>

namespace tv {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shape the program accepts, checked before from_chars so that no other spelling (hex floats,
// "inf", "nan") gets through.
bool HasNumberShape(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over fails the whole text: "1,5" stops at the comma and "12 km" at the blank.
    return i == s.size();
}

std::string Fixed(double value, int decimals)
{
    // Large enough for any double in fixed notation.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    std::string s(text, result.ptr);
    // A value that rounds to zero is written without its sign.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

}  // namespace

std::optional<double> ParseDecimalText(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (!HasNumberShape(text))
        return std::nullopt;
    // from_chars accepts a leading minus but not a plus. The shape check has found at least one
    // digit, so the text is not empty here.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // A well-shaped text can still be out of a double's range: "1e999" makes from_chars report an
    // error and leave value at 0, which must not pass for a typed zero.
    const bool whole = result.ec == std::errc() && result.ptr == text.data() + text.size();
    if (!whole || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string NormaliseOdometerText(std::string_view text)
{
    const auto parsed = ParseDecimalText(text);
    if (!parsed)
        return std::string(text);
    const double value = *parsed;
    std::string fixed = Fixed(value, 3);
    // Rounded to "0.000", a value below zero would read as a zero that Set Odometer sends: it
    // stays as typed, for Set Odometer to refuse.
    if (std::signbit(value) && fixed.front() != '-')
        return std::string(text);
    // Three decimals guarantee a point to find. In "-1234.500" it is at index 5, less one for the
    // sign: 4 digits.
    const std::size_t integerDigits = fixed.find('.') - (fixed.front() == '-' ? 1 : 0);
    // Counted after rounding: 99999999.9996 has become "100000000.000", nine digits, and is
    // written as "1.0000000E+08".
    if (integerDigits <= 8)
        return fixed;
    char exponentText[32];
    const auto result = std::to_chars(exponentText, exponentText + sizeof exponentText, value,
                                      std::chars_format::scientific, 7);
    std::string exponent(exponentText, result.ptr);
    for (char& c : exponent) {
        if (c == 'e')
            c = 'E';
    }
    return exponent;
}

namespace {

// The limit applies to the magnitude, so -2147483648 does not fit either.
constexpr double Largest32BitValue = 2147483647;

int Decimals(ThresholdFormat format)
{
    switch (format) {
    case ThresholdFormat::AsTyped: return 0;
    case ThresholdFormat::OneDecimal: return 1;
    case ThresholdFormat::TwoDecimals: return 2;
    }
    return 0;
}

}  // namespace

bool ThresholdFits(double value, ThresholdFormat format)
{
    // Compared in the field's steps, so that 214748364.7 is the largest tenth and not a hair
    // beyond it.
    const double steps = std::abs(value) * std::pow(10.0, Decimals(format));
    // Scaling a huge value can overflow to infinity, which is refused here. With two decimals,
    // 21474836.474 rounds to 2147483647 steps and fits; 21474836.48 gives 2147483648 and does not.
    return std::isfinite(steps) && std::round(steps) <= Largest32BitValue;
}

std::string ThresholdLimitText(ThresholdFormat format)
{
    std::string digits = "2147483647";
    const int decimals = Decimals(format);
    // Puts the point in front of the last decimals: "214748364.7" for one, "21474836.47" for two.
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return digits;
}

std::string NormaliseThresholdText(std::string_view text, ThresholdFormat format)
{
    const auto value = ParseDecimalText(text);
    if (!value || !ThresholdFits(*value, format))
        return std::string(text);
    switch (format) {
    // The typed spelling is kept, blanks and exponent included: "1e3" stays "1e3".
    case ThresholdFormat::AsTyped: return std::string(text);
    // "12.34" becomes "12.3" and "3" becomes "3.0". Unlike the odometer, "-0.04" turns into "0.0".
    case ThresholdFormat::OneDecimal: return Fixed(*value, 1);
    case ThresholdFormat::TwoDecimals: return Fixed(*value, 2);
    }
    return std::string(text);
}

// An entry's position identifies its threshold, so reordering rows changes which field a caption
// and format belong to. A row missing at the end would still compile, leaving an empty caption
// with AsTyped.
const std::array<T3Field, T3FieldCount> T3Fields = {{
    {"Threshold RPM 1 (RPM)", ThresholdFormat::AsTyped},
    {"Threshold RPM 2 (RPM)", ThresholdFormat::AsTyped},
    {"Threshold Speed 1 (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Speed 2 (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Speed 3 (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Idle Time (s)", ThresholdFormat::AsTyped},
    {"Threshold Harsh Break (m/s2)", ThresholdFormat::TwoDecimals},
    {"Threshold Harsh Acceleration (m/s2)", ThresholdFormat::TwoDecimals},
    {"Threshold Deceleration (m/s2)", ThresholdFormat::TwoDecimals},
    {"Threshold Acceleration (m/s2)", ThresholdFormat::TwoDecimals},
    {"Threshold Over Speed Time (s)", ThresholdFormat::AsTyped},
    {"Threshold Over Speed Speed (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Over RPM Time (s)", ThresholdFormat::AsTyped},
    {"Threshold Over RPM RPM (RPM)", ThresholdFormat::AsTyped},
    {"Threshold Cruise Time (s)", ThresholdFormat::AsTyped},
    {"Threshold Cruise Speed (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Harsh Break Speed (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Faulty Acc. % (%)", ThresholdFormat::AsTyped},
    {"Threshold Faulty Acc. Speed (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Full Stop Speed (Km/h)", ThresholdFormat::OneDecimal},
    {"Threshold Faulty Brake Time (s)", ThresholdFormat::AsTyped},
    {"Threshold Faulty Brake Speed (Km/h)", ThresholdFormat::OneDecimal},
}};

}  // namespace tv
