#pragma once
// What an update file holds, told in the update log when the user chooses it: its layout, which
// hardware versions it serves and with how many pages, and which it cannot serve and why.
#include <string>
#include <string_view>
#include <vector>

#include "update/UpdateFile.h"

namespace tv {

// The lines for the update log (without time stamps).
std::vector<std::string> DescribeUpdateFile(std::string_view file);

// Why a file cannot serve a generation, in a few words; empty for Ok.
std::string_view UpdateFileRefusalReason(UpdateFileStatus status);

// Whether the file has a usable image for at least one hardware version. A file that serves none
// (a text file, a truncated download) is refused before the device hears anything.
bool ServesAnyHardware(std::string_view file);

// Generations as ranges: {0, 1, 2, 6, 7} gives "0-2, 6-7".
std::string GenerationRanges(const std::vector<int>& generations);

}  // namespace tv
