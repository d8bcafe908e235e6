#pragma once
// The list of firmware files the maker's server offers, and the names it may hold.
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::string_view FirmwareListPath = "/Tarnivolator/firmware/firmware_list.txt";
inline constexpr std::string_view FirmwareFolderPath = "/Tarnivolator/firmware/";

// The entries between commas, in order; empty entries stay and nothing is trimmed.
std::vector<std::string> SplitFirmwareList(std::string_view text);

// The names to list: each entry without surrounding blanks and line ends; empty entries and names
// that IsSafeFirmwareFileName refuses are dropped.
std::vector<std::string> FirmwareListEntries(std::string_view text);

// Whether a name from the server can name a file inside the "UPD" folder: not empty, not "." or
// "..", no "/", "\\" or ":" (so no absolute path, no drive), no "..", no control character.
bool IsSafeFirmwareFileName(std::string_view name);

}  // namespace tv
