#include "fmsmon/StoredData.h"

#include <algorithm>
#include <cmath>

#include "fmsmon/NumberFields.h"

namespace tv {

namespace {

// The comma belongs to the token, because ParseT3Answer starts counting fields at the token's last
// character.
constexpr std::string_view T3Token = "T3,";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A value quoted in a message: short enough for one line of the box.
std::string Quoted(std::string_view value)
{
    constexpr std::size_t Longest = 24;
    std::string text = "\"";
    text += value.substr(0, Longest);
    // A value of 24 bytes is quoted whole; one of 25 is cut to 24 and gets the dots.
    if (value.size() > Longest)
        text += "...";
    return text + "\"";
}

}  // namespace

std::string OdometerCommand(std::string_view odometerText)
{
    std::string command = "#T2,";
    command += odometerText;
    command += "\r\n";
    return command;
}

std::optional<OdometerFault> CheckOdometerText(std::string_view text)
{
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return OdometerFault::Empty;
    if (text.find(',') != std::string_view::npos)
        return OdometerFault::Comma;
    const auto value = ParseDecimalText(text);
    if (!value)
        return OdometerFault::NotANumber;
    // The typed sign decides: "-0.0004" is below zero even where it rounds to 0.000.
    if (std::signbit(*value))
        return OdometerFault::Negative;
    if (!IsDeviceNumber(NormaliseOdometerText(text)))
        return OdometerFault::TooLarge;
    // A number in another spelling (blanks, "+", an exponent) is sent only once the field's rule
    // has written it out.
    if (!IsDeviceNumber(text))
        return OdometerFault::NotANumber;
    return std::nullopt;
}

std::string OdometerErrorText(std::string_view text, OdometerFault fault)
{
    std::string message = "Odometer: ";
    switch (fault) {
    case OdometerFault::Empty: message += "the field is empty."; break;
    case OdometerFault::Comma:
        message += Quoted(text) + " holds a comma; the decimals follow a point, as in 123456.789.";
        break;
    case OdometerFault::NotANumber:
        message += Quoted(text) + " is not a number of kilometres such as 123456.789.";
        break;
    case OdometerFault::Negative:
        if (ParseDecimalText(text).value_or(-1) < 0)
            message += Quoted(text) + " is below zero.";
        else
            message += Quoted(text) + " has a minus sign; the odometer takes no value below zero.";
        break;
    case OdometerFault::TooLarge:
        message += Quoted(text) + " is too large; the odometer goes up to 99999999.999 km.";
        break;
    }
    message += "\r\nThe odometer was not set.";
    return message;
}

std::string T3WriteCommand(const T3Values& values)
{
    std::string command = "#T3,";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            command += ',';
        command += values[i];
    }
    command += "\r\n";
    return command;
}

std::optional<std::size_t> FindT3AnswerLine(const std::vector<std::string>& lines)
{
    // Counts from the size down and uses i - 1, since an unsigned index cannot drop below zero to
    // end the loop. An empty list skips it.
    for (std::size_t i = lines.size(); i > 0; --i) {
        if (lines[i - 1].find(T3Token) != std::string::npos)
            return i - 1;
    }
    return std::nullopt;
}

T3Answer ParseT3Answer(std::string_view line)
{
    T3Answer answer;
    const std::size_t token = line.find(T3Token);
    if (token == std::string_view::npos)
        return answer;
    // In "x,T3,5,6," the token starts at 2, so the count begins at the comma at 4 and the first
    // field is "5".
    std::size_t comma = token + T3Token.size() - 1;
    while (comma != std::string_view::npos && answer.found < T3FieldCount) {
        const std::size_t next = line.find(',', comma + 1);
        // A field counts only once a comma follows it: "T3,5,6" yields one field, and the 6, which
        // may be cut short, is left out. Two commas in a row yield an empty field that does count.
        if (next == std::string_view::npos)
            break;
        answer.fields[answer.found++] = std::string(line.substr(comma + 1, next - comma - 1));
        comma = next;
    }
    return answer;
}

bool IsDeviceNumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    const std::size_t integerStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    // A digit is required on both sides of a point, so "-", ".5" and "5." are all refused.
    if (i == integerStart)
        return false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == fractionStart)
            return false;
    }
    // Whatever is left over, such as a blank, a second point or an exponent, makes the text
    // invalid.
    return i == text.size();
}

std::optional<T3FieldError> CheckT3Values(const T3Values& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& value = values[i];
        if (value.empty())
            return T3FieldError{i, T3FieldFault::Empty};
        if (value.find_first_of("\r\n") != std::string::npos)
            return T3FieldError{i, T3FieldFault::LineBreak};
        if (value.find(',') != std::string::npos)
            return T3FieldError{i, T3FieldFault::Comma};
        const ThresholdFormat format = T3Fields[i].format;
        // Digits too many for a double are beyond any field as well.
        const auto number = ParseDecimalText(value);
        if (!IsDeviceNumber(value)) {
            // "1e300" is no number the device reads, but first of all too large.
            if (number && !ThresholdFits(*number, format))
                return T3FieldError{i, T3FieldFault::OutOfRange};
            return T3FieldError{i, T3FieldFault::NotANumber};
        }
        if (!number || !ThresholdFits(*number, format))
            return T3FieldError{i, T3FieldFault::OutOfRange};
        if (value.size() > ThresholdTextLimit)
            return T3FieldError{i, T3FieldFault::TooLong};
    }
    return std::nullopt;
}

std::string T3FieldErrorText(const T3Values& values, const T3FieldError& error)
{
    std::string text(T3Fields[error.index].caption);
    text += ": ";
    const std::string& value = values[error.index];
    switch (error.fault) {
    case T3FieldFault::Empty: text += "the field is empty."; break;
    case T3FieldFault::Comma: text += Quoted(value) + " holds a comma."; break;
    case T3FieldFault::LineBreak: text += "the field holds a line break."; break;
    case T3FieldFault::NotANumber:
        text += Quoted(value) + " is not a number such as 1500, 80.0 or -2.50.";
        break;
    case T3FieldFault::OutOfRange: {
        const std::string limit = ThresholdLimitText(T3Fields[error.index].format);
        text += Quoted(value) + " is outside what the field holds, -" + limit + " to " + limit +
                ".";
        break;
    }
    case T3FieldFault::TooLong:
        text += Quoted(value) + " is longer than the " + std::to_string(ThresholdTextLimit) +
                " characters the field holds.";
        break;
    }
    text += "\r\nThe thresholds were not sent.";
    return text;
}

}  // namespace tv
