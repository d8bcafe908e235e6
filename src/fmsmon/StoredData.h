#pragma once
// The device's stored data: clearing its totals, setting its odometer, its 22 T3 thresholds.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::size_t T3FieldCount = 22;
using T3Values = std::array<std::string, T3FieldCount>;

// Written one after the other to clear the stored totals ("#T2," and 19 zero fields).
inline constexpr std::string_view ClearTotalsCommand =
    "#T2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
inline constexpr std::string_view ClearMemoryCommand = "#clrmem\r\n";
inline constexpr std::string_view T3RequestCommand = "#T3\r\n";

// "#T2," + the odometer text exactly as shown + CR LF.
std::string OdometerCommand(std::string_view odometerText);
enum class OdometerFault { Empty, Comma, NotANumber, Negative, TooLarge };
// Why the odometer text may not be sent, if it may not. The device reads digits with an optional
// point; a distance below zero, one in exponent notation (too large for eight digits before the
// point) or any other spelling would set a wrong total or none.
std::optional<OdometerFault> CheckOdometerText(std::string_view text);
// The refusal of Set Odometer, quoting the text.
std::string OdometerErrorText(std::string_view text, OdometerFault fault);
// "#T3," + the 22 values separated by single commas + CR LF; empty values stay empty.
std::string T3WriteCommand(const T3Values& values);

// Index in `lines` (oldest first) of the newest line that contains "T3,". The caller gives only the
// lines that arrived after "#T3" was written, so an old answer still on screen is never taken.
std::optional<std::size_t> FindT3AnswerLine(const std::vector<std::string>& lines);

struct T3Answer {
    T3Values fields;        // fields not found stay empty
    std::size_t found = 0;  // how many fields the line holds, at most 22
    bool Complete() const { return found == T3FieldCount; }
};
// Field k is the text between the k-th and the (k+1)-th comma, counted from the comma of the first
// "T3," of the line, so a prefix in front of it (commas included) does not shift the fields.
T3Answer ParseT3Answer(std::string_view line);

// What the device reads as a threshold: an optional "-", digits, optionally "." and digits.
bool IsDeviceNumber(std::string_view text);

enum class T3FieldFault { Empty, Comma, LineBreak, NotANumber, OutOfRange, TooLong };
struct T3FieldError {
    std::size_t index;  // 0 … 21
    T3FieldFault fault;
};
// The first field that would shift or corrupt the thresholds on the device, or that holds a value
// the field cannot (ThresholdFits, ThresholdTextLimit), if any.
std::optional<T3FieldError> CheckT3Values(const T3Values& values);
// The refusal of SET for that field, naming it by its caption.
std::string T3FieldErrorText(const T3Values& values, const T3FieldError& error);

}  // namespace tv
