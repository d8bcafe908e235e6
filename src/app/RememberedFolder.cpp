/*
 * Cuts a path after its last slash or backslash and returns that part when it is long enough.
 */
#include "app/RememberedFolder.h"

namespace tv {

std::optional<std::string> RememberedFolder(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return std::nullopt;
    const std::string_view folder = path.substr(0, separator + 1);
    std::size_t characters = 0;
    for (char c : folder) {
        // Skips UTF-8 continuation bytes, so "C:\é\" counts as 5 characters although it has 6
        // bytes, and gives nullopt.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters;
    }
    if (characters <= 5)
        return std::nullopt;
    return std::string(folder);
}

}  // namespace tv
