/*
 * Turns the texts of the page's fields into canonical forms by working on the characters
 * themselves, without floating point. Integer texts are read by ParseIntegerText, with
 * ParseRepeatTime refusing negatives on top, and go back to text through CanonicalIntegerText.
 * Decimal texts become digits and a point position in ParseDecimal, which Millionths rounds to an
 * integer and SixDecimals prints. The functions share no state; the caller applies their results.
 */
#include "config/EditingRules.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "config/DeviceConfiguration.h"

namespace tv {

namespace {

// A plain range test: bytes of 0x80 and above are no digits whether char is signed or not, and no
// locale has a say.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number as digits without leading zeros and the count of them before the point.
struct DecimalDigits {
    bool negative = false;
    std::string digits;     // empty for zero
    // "12.5" is digits "125", point 2; "0.05" is digits "5", point -1.
    std::int64_t point = 0; // value = 0.digits * 10^point
};

std::optional<DecimalDigits> ParseDecimal(std::string_view text)
{
    DecimalDigits result;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        result.negative = text[pos++] == '-';
    std::string digits;
    std::size_t integerDigits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++integerDigits)
        digits += text[pos];
    if (pos < text.size() && text[pos] == '.') {
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos)
            digits += text[pos];
    }
    // Refuses "", "-" and "."; one digit on either side of the point is enough, so "5." and ".5"
    // pass.
    if (digits.empty())
        return std::nullopt;
    std::int64_t exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            negativeExponent = text[pos++] == '-';
        // An "e" must be followed by a digit: "1e" and "1e+" are no numbers.
        if (pos == text.size() || !IsDigit(text[pos]))
            return std::nullopt;
        // Saturates far beyond any exponent that still matters for six decimals.
        for (; pos < text.size() && IsDigit(text[pos]); ++pos)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[pos] - '0'), 1'000'000'000);
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over, a trailing blank included, refuses the whole text.
    if (pos != text.size())
        return std::nullopt;
    // Leading zeros go, and each one dropped moves the point down: "0.05" has one integer digit
    // and two zeros, so the point is 1 - 2 = -1.
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return result;
    result.digits = digits.substr(first);
    result.point = static_cast<std::int64_t>(integerDigits) - static_cast<std::int64_t>(first) +
                   exponent;
    return result;
}

constexpr std::int64_t CalibrationMinimum = 1;       // 0.000001 in millionths
constexpr std::int64_t CalibrationMaximum = 1999999; // 1.999999

// The number in millionths, rounded half away from zero; nullopt when it is 10 or more.
std::optional<std::int64_t> Millionths(const DecimalDigits& number)
{
    if (number.digits.empty())
        return 0;
    // The first digit is never zero, so a point of 2 or more means at least 10. This also bounds
    // the loop below to seven digits, however large the exponent.
    if (number.point > 1)
        return std::nullopt;
    const std::int64_t kept = number.point + 6;  // digits at or above 10^-6
    // Below 0.0000001, too small to round up to a millionth.
    if (kept < 0)
        return 0;
    std::int64_t value = 0;
    for (std::int64_t i = 0; i < kept; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        // Digits the text lacks count as zero: "0.5" has kept 6 and gives 500000.
        value = value * 10 + (index < number.digits.size() ? number.digits[index] - '0' : 0);
    }
    const std::size_t roundIndex = static_cast<std::size_t>(kept);
    // The first dropped digit alone decides the rounding: 1.9999995 keeps 1999999 and becomes
    // 2000000, which CalibrationRule then refuses.
    if (roundIndex < number.digits.size() && number.digits[roundIndex] >= '5')
        ++value;
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text)
{
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        if (!IsDigit(text[pos]))
            return std::nullopt;
        value = value * 10 + (text[pos] - '0');
        // Stops before a long text can overflow the 64-bit value. The one extra unit lets
        // "-2147483648" through; the same digits without a minus are refused after the sign is
        // applied.
        if (value > std::int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseRepeatTime(std::string_view text)
{
    const std::optional<std::int32_t> value = ParseIntegerText(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

std::string CanonicalIntegerText(std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the length comes from result.ptr. The longest text,
    // "-2147483648", takes 11 of the 16 bytes.
    return std::string(buffer, result.ptr);
}

FrameRuleResult FrameRule(int k, bool ticked, std::string_view repeatTime,
                          bool otherMaskFrameTicked)
{
    FrameRuleResult result;
    const bool drivesMaskGroup = k == 1 || k == 2;
    if (ticked) {
        if (drivesMaskGroup)
            result.maskGroupEnabled = true;
        std::optional<std::int32_t> value = ParseRepeatTime(repeatTime);
        if (!value || repeatTime == "0")
            value = ParseIntegerText(FrameDefaultRepeatTime(k));
        // The dereference relies on FrameDefaultRepeatTime giving an integer text for k.
        result.repeatTime = CanonicalIntegerText(*value);
    } else {
        result.repeatTime = "0";
        // Unticking one of the two frames leaves the group enabled as long as the other is ticked.
        if (drivesMaskGroup)
            result.maskGroupEnabled = otherMaskFrameTicked;
    }
    return result;
}

RepeatTimeRuleResult RepeatTimeRule(std::string_view text)
{
    // Unusable texts and negatives fall to 0 and so untick the box: "-5" gives "0" and false,
    // "007" gives "7" and true.
    const std::int32_t value = ParseRepeatTime(text).value_or(0);
    return {CanonicalIntegerText(value), value > 0};
}

Edit10ChangeResult Edit10Change(std::string_view text)
{
    const std::int32_t value = ParseRepeatTime(text).value_or(0);
    return {CanonicalIntegerText(value), value > 0};
}

std::string StartDelayRule(std::string_view text)
{
    return CanonicalIntegerText(ParseIntegerText(text).value_or(0));
}

RuleTextResult SeparatorRule(std::string_view text)
{
    // An empty text becomes the default comma without a message, unlike the refusals below.
    if (text.empty())
        return {",", std::nullopt};
    const auto byte = static_cast<unsigned char>(text[0]);
    // Tested before the length, so a longer text with a bad first byte gets "," and not that byte.
    if (byte >= 0x80 || byte == '\0' || byte == '\r' || byte == '\n')
        return {",", SeparatorByteMessage};
    if (text.size() == 1)
        return {std::string(text), std::nullopt};
    return {std::string(text.substr(0, 1)), SeparatorMessage};
}

bool IsDecimalNumberText(std::string_view text)
{
    return ParseDecimal(text).has_value();
}

namespace {

std::string SixDecimals(bool negative, std::int64_t millionths)
{
    const std::string fraction = std::to_string(millionths % 1000000);
    // The fraction is padded to six digits: 50000 gives "0.050000". A value that rounded to zero
    // loses its minus sign.
    return std::string(negative && millionths > 0 ? "-" : "") +
           std::to_string(millionths / 1000000) + "." + std::string(6 - fraction.size(), '0') +
           fraction;
}

}  // namespace

RuleTextResult CalibrationRule(std::string_view text)
{
    // A text that is no number stands in as zero, which is below the minimum and so takes the same
    // refusal.
    const DecimalDigits number = ParseDecimal(text).value_or(DecimalDigits{});
    const std::optional<std::int64_t> value = Millionths(number);
    if (number.negative || !value || *value < CalibrationMinimum || *value > CalibrationMaximum)
        return {"1.000000", CalibrationMessage};
    return {SixDecimals(false, *value), std::nullopt};
}

std::optional<std::string> CalibrationValueText(std::string_view text)
{
    const std::optional<DecimalDigits> number = ParseDecimal(text);
    if (!number)
        return std::nullopt;
    const std::optional<std::int64_t> value = Millionths(*number);
    if (!value)
        return std::nullopt;
    return SixDecimals(number->negative, *value);
}

std::array<RepeatTimeRuleResult, 2> CheckGroup1Click(std::string_view edit1, std::string_view edit2)
{
    return {RepeatTimeRule(edit1), RepeatTimeRule(edit2)};
}

std::optional<bool> FrameEnabledFromRepeatTime(std::string_view text)
{
    // Uses ParseIntegerText, not ParseRepeatTime, so that a negative time unticks the box instead
    // of leaving it as it is.
    const std::optional<std::int32_t> value = ParseIntegerText(text);
    if (!value)
        return std::nullopt;
    return *value > 0;
}

}  // namespace tv
