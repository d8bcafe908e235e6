#pragma once
// The two texts of an accepted frame: its line in the CAN list and its line in a capture file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "canmon/StreamFrame.h"

namespace tv {

// A local date and time as the caller read it from its clock; the core never reads one.
struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

inline constexpr std::string_view CanListHeader =
    "DD MM YYYY     Time      IdLen   ID         Len  Data";

// The timestamp and its space in front of the raw text of a capture line.
inline constexpr std::size_t CaptureTimestampWidth = 19;

// Days from 30 December 1899 to the date. Throws std::invalid_argument for a date-time whose
// fields are out of range or that lies before 30 December 1899 or after 31 December 9999.
std::int64_t DaysSince18991230(const LocalDateTime& time);

// "dd-mm-yyyy hh:nn:ss.zzz    " IdLen, two spaces, identifier, three spaces, count, three spaces,
// data text. Appends to `line` so that a caller can reuse its storage.
void AppendDisplayLine(std::string& line, const LocalDateTime& time, const StreamFrameTexts& frame);
std::string FormatDisplayLine(const LocalDateTime& time, const StreamFrameTexts& frame);

// The day count as "0000000.0000000000": seven integer digits, ten decimals of the time of day,
// computed exactly from the fields (rounded to the nearest last digit).
std::string CaptureTimestamp(const LocalDateTime& time);
// The timestamp, one space, the raw text.
std::string FormatCaptureLine(const LocalDateTime& time, std::string_view rawText);

}  // namespace tv
