#pragma once
// Configuration files the Settings page tests start from.
#include <string>

namespace tv::test {

// The default configuration as a file, which the simulated device holds too: the header, an empty
// version line (a load empties it), then the nine setting lines.
inline const std::string DefaultConfigurationFile =
    "Configuration Mode\r\n"
    "\r\n"
    "sbaud,115200,0\r\n"
    "cbaud,250000,0\r\n"
    "sint,2,0,0,0,0,0,0,0,0,0\r\n"
    "soff,0,0,0,0,0,0,0,0,0,0\r\n"
    "mask,00FFFFFF\r\n"
    "calib,1.000000,1.000000\r\n"
    "spt,[,]\r\n"
    "pfx,[NULL]\r\n"
    "sfx,[CR][LF]\r\n";

// `text` with the first `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    text.replace(text.find(from), from.size(), to);
    return text;
}

}  // namespace tv::test
