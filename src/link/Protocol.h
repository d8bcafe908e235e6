#pragma once
// The device's command vocabulary and reply tokens, byte for byte.
#include <array>
#include <string_view>

namespace tv {

// LOG-mode exit: a service stream frame carrying "#fms" CR LF, written raw.
inline constexpr std::string_view FmsControlFrame{"\x0A\xAF\xFF\x23\x66\x6D\x73\x0D\x0A\x38", 10};

inline constexpr std::string_view CommandEnd = "\r\n";

namespace command {
inline constexpr std::string_view Cfg = "#CFG";
inline constexpr std::string_view Fms = "#FMS";
inline constexpr std::string_view Log = "#LOG";
inline constexpr std::string_view Reset = "#RESET";
inline constexpr std::string_view Save = "#SAVE";
}  // namespace command

namespace token {
inline constexpr std::string_view Version = "ver,";
inline constexpr std::string_view DumpEnd = "sfx,";
inline constexpr std::string_view FmsMode = "FMS Mode";
inline constexpr std::string_view LogMode = "LOG mode";
inline constexpr std::string_view Error = "Error";
inline constexpr std::string_view Booting = "booting";
}  // namespace token

// The seven line rates the program and the device know, in the order of the rate buttons.
inline constexpr std::array<int, 7> UartRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace tv
