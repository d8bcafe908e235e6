/*
 * Builds two kinds of text line from a local date-time: a list line with day, month, year and
 * clock time, and a capture line whose time is a day count with a decimal fraction. Both paths
 * pass through DaysSince18991230, which throws before any text is written, so the formatting below
 * it can rely on fields in range. The functions share no state, and AppendDisplayLine adds to the
 * caller's string while the others return a new one.
 */
#include "canmon/CanLines.h"

#include <charconv>
#include <stdexcept>

namespace tv {

namespace {

bool IsLeapYear(int year)
{
    // 1900 is divisible by 100 but not by 400, so it has 365 days; 2000 is divisible by 400 and
    // has 366.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, because it indexes the table directly.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last in
    // the shifted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the shifted year, from 0: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Writes `value` with exactly `width` digits, leading zeros included.
void AppendDigits(std::string& text, std::uint64_t value, int width)
{
    // The width may be at most 20. Digits beyond the width are dropped, so callers pass values
    // that fit: 7 with width 2 gives "07".
    char digits[20];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::int64_t DaysSince18991230(const LocalDateTime& t)
{
    // The order matters: the month is checked before DaysInMonth uses it as an index.
    const bool valid = t.year >= 1899 && t.year <= 9999 && t.month >= 1 && t.month <= 12 &&
                       t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 &&
                       t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                       t.second <= 59 && t.millisecond >= 0 && t.millisecond <= 999;
    if (!valid)
        throw std::invalid_argument("date-time field out of range");
    const std::int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month),
                                            static_cast<unsigned>(t.day)) -
                              DaysFromCivil(1899, 12, 30);
    // The year 1899 passes the field check, but only its last two days give a count of 0 or more.
    if (days < 0)
        throw std::invalid_argument("date before 30 December 1899");
    return days;
}

void AppendDisplayLine(std::string& line, const LocalDateTime& t, const StreamFrameTexts& frame)
{
    DaysSince18991230(t);  // the same range as the capture line
    AppendDigits(line, static_cast<std::uint64_t>(t.day), 2);
    line += '-';
    AppendDigits(line, static_cast<std::uint64_t>(t.month), 2);
    line += '-';
    AppendDigits(line, static_cast<std::uint64_t>(t.year), 4);
    line += ' ';
    AppendDigits(line, static_cast<std::uint64_t>(t.hour), 2);
    line += ':';
    AppendDigits(line, static_cast<std::uint64_t>(t.minute), 2);
    line += ':';
    AppendDigits(line, static_cast<std::uint64_t>(t.second), 2);
    line += '.';
    AppendDigits(line, static_cast<std::uint64_t>(t.millisecond), 3);
    line += "    ";
    line += frame.idLen;
    line += "  ";
    line += frame.identifier;
    line += "   ";
    // Twelve characters hold any 32-bit integer with its sign.
    char count[12];
    const auto end = std::to_chars(count, count + sizeof count, frame.dataCount).ptr;
    line.append(count, end);
    line += "   ";
    line += frame.data;
}

std::string FormatDisplayLine(const LocalDateTime& time, const StreamFrameTexts& frame)
{
    std::string line;
    AppendDisplayLine(line, time, frame);
    return line;
}

std::string CaptureTimestamp(const LocalDateTime& t)
{
    constexpr std::uint64_t msPerDay = 86'400'000;
    constexpr std::uint64_t scale = 10'000'000'000;  // ten decimals
    const std::int64_t days = DaysSince18991230(t);
    const std::uint64_t ms =
        ((static_cast<std::uint64_t>(t.hour) * 60 + static_cast<std::uint64_t>(t.minute)) * 60 +
         static_cast<std::uint64_t>(t.second)) * 1000 +
        static_cast<std::uint64_t>(t.millisecond);
    // The largest time of day rounds to 9999999988, so rounding never carries into the days.
    const std::uint64_t fraction = (ms * scale * 2 + msPerDay) / (msPerDay * 2);

    std::string text;
    text.reserve(CaptureTimestampWidth);
    // Seven digits are enough, as 31 December 9999 is day 2958465. Noon on that day gives
    // "2958465.5000000000".
    AppendDigits(text, static_cast<std::uint64_t>(days), 7);
    text += '.';
    AppendDigits(text, fraction, 10);
    return text;
}

std::string FormatCaptureLine(const LocalDateTime& time, std::string_view rawText)
{
    std::string line = CaptureTimestamp(time);
    line += ' ';
    line += rawText;
    return line;
}

}  // namespace tv
