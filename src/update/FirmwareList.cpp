#include "update/FirmwareList.h"

#include "update/OnlineVersions.h"

namespace tv {

std::vector<std::string> SplitFirmwareList(std::string_view text)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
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

bool IsSafeFirmwareFileName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

}  // namespace tv
