#pragma once
// The list of firmware files the maker's server offers, and the names it may hold.
#include <cstdint>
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

// How many entries name a file but are refused by IsSafeFirmwareFileName (empty entries name none).
std::size_t CountRefusedFirmwareNames(std::string_view text);
// The firmware window's line under a list with no name to choose: an empty list, or a list whose
// every name was refused.
std::string EmptyFirmwareListText(std::size_t refused);

// Whether a name from the server can name a file inside the "UPD" folder: not empty, not "." or
// "..", no "/", "\\" or ":" (so no absolute path, no drive), no "..", no control character.
bool IsSafeFirmwareFileName(std::string_view name);

// "12.3 KiB": bytes below 1 KiB as they are, then KiB and MiB with one decimal, rounded down.
std::string ByteSizeText(std::int64_t bytes);
// The download dialog's text: the name, the bytes so far and, when the server announced its
// length (total >= 0), the whole and the percentage.
std::string DownloadProgressText(std::string_view name, std::int64_t received, std::int64_t total);
// The percentage of a download, 0 to 100; 0 while the total is unknown.
int DownloadPercent(std::int64_t received, std::int64_t total);

}  // namespace tv
