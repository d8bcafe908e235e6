/*
 * Turns the server's comma-separated text into usable file names, and words sizes and download
 * progress for the user. The list of names and the count of refused ones come from the same
 * splitter, trimming and name test, so an entry is either listed, counted as refused or blank. The
 * functions keep no state between calls.
 */
#include "update/FirmwareList.h"

#include <algorithm>
#include <limits>

#include "update/OnlineVersions.h"

namespace tv {

std::vector<std::string> SplitFirmwareList(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            // The rest after the last comma is an entry too: "a,,b," gives "a", "", "b" and "",
            // and an empty text gives one empty entry.
            entries.emplace_back(text.substr(start));
            return entries;
        }
        entries.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string> FirmwareListEntries(std::string_view text)
{
    std::vector<std::string> names;
    for (const std::string& entry : SplitFirmwareList(text)) {
        std::string name = TrimBlanksAndControls(entry);
        if (IsSafeFirmwareFileName(name))
            names.push_back(std::move(name));
    }
    return names;
}

std::size_t CountRefusedFirmwareNames(std::string_view text)
{
    std::size_t refused = 0;
    for (const std::string& entry : SplitFirmwareList(text)) {
        const std::string name = TrimBlanksAndControls(entry);
        // The name test also refuses an empty name, so blank entries, such as the one after a
        // trailing comma, are left out of the count here.
        if (!name.empty() && !IsSafeFirmwareFileName(name))
            ++refused;
    }
    return refused;
}

std::string EmptyFirmwareListText(std::size_t refused)
{
    if (refused == 0)
        return "No firmware is published.";
    return "The firmware list holds no usable file name: " + std::to_string(refused) +
           (refused == 1 ? " name was refused." : " names were refused.");
}

bool IsSafeFirmwareFileName(std::string_view name)
{
    // Two dots in a row are refused wherever they stand, so "a..b" is refused as well as "..".
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would look like
        // control characters; the cast lets them through.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

std::string ByteSizeText(std::int64_t bytes)
{
    if (bytes < 0)
        bytes = 0;
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const bool mebi = bytes >= 1024 * 1024;
    const std::int64_t unit = mebi ? 1024 * 1024 : 1024;
    // Whole units and the remainder are scaled apart, so that a large count does not overflow.
    // 1536 bytes give 1 * 10 + 512 * 10 / 1024 = 15, shown as "1.5 KiB".
    const std::int64_t tenths = bytes / unit * 10 + bytes % unit * 10 / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
           (mebi ? " MiB" : " KiB");
}

int DownloadPercent(std::int64_t received, std::int64_t total)
{
    if (total <= 0 || received <= 0)
        return 0;
    // Only here can the result be 100. The divisions below round down, and for a huge total the
    // cap of 99 makes up for total / 100 being rounded down itself.
    if (received >= total)
        return 100;
    // received < total here, so received * 100 overflows only when total * 100 would.
    if (total > std::numeric_limits<std::int64_t>::max() / 100)
        return static_cast<int>(std::min<std::int64_t>(99, received / (total / 100)));
    return static_cast<int>(received * 100 / total);
}

std::string DownloadProgressText(std::string_view name, std::int64_t received, std::int64_t total)
{
    std::string text = "Downloading ";
    text += name;
    text += "\n";
    text += ByteSizeText(received);
    // A negative total means that the length is unknown, and the text then ends with the bytes
    // received.
    if (total >= 0) {
        text += " of " + ByteSizeText(total);
        text += " (" + std::to_string(DownloadPercent(received, total)) + " %)";
    }
    return text;
}

}  // namespace tv
