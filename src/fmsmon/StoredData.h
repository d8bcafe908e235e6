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
// "#T3," + the 22 values separated by single commas + CR LF; empty values stay empty.
std::string T3WriteCommand(const T3Values& values);

// Where the answer is looked for: the newest lines of the output display.
inline constexpr std::size_t T3AnswerSearchLines = 5;
// Index in `lines` (oldest first) of the newest of the last five lines that contains "T3,".
std::optional<std::size_t> FindT3AnswerLine(const std::vector<std::string>& lines);

struct T3Answer {
    T3Values fields;        // fields not found stay empty
    std::size_t found = 0;  // how many fields the line holds, at most 22
    bool Complete() const { return found == T3FieldCount; }
};
// Field k is the text between the k-th and the (k+1)-th comma, counted from the first comma of the
// line (a prefix in front of "T3," does not count, a comma inside it does).
T3Answer ParseT3Answer(std::string_view line);

}  // namespace tv
