/*
 * Reads configuration files into text whose lines all end in CR LF, and makes the file names and
 * error text that go with them. ReadConfigurationFile turns away directories, non-regular files
 * and oversized content before handing the bytes to ConfigurationTextFromFileBytes. Its refusals
 * go through ThrowReadError, so they reach the caller as one exception type. The save name and the
 * suggested name are worked out without touching the disk.
 */
#include "config/ConfigurationFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace tv {

namespace {

std::string Shown(const std::filesystem::path& path)
{
    // UTF-8 is asked for by name, since path::string() could yield another encoding on Windows;
    // char8_t is a type of its own in C++20, hence the copy.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void ThrowReadError(const std::filesystem::path& path, const std::string& reason)
{
    throw std::runtime_error("Cannot read \"" + Shown(path) + "\": " + reason);
}

std::string SystemReason(int error)
{
    // Streams need not set errno, so zero becomes EIO rather than a message about success.
    return std::generic_category().message(error != 0 ? error : EIO);
}

}  // namespace

std::string ConfigurationTextFromFileBytes(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8 + 2);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        else if (end > start && bytes[end - 1] == '\r')
            --end;
        text.append(bytes.substr(start, end - start));
        text += "\r\n";
        start = next;
    }
    return text;
}

std::string ReadConfigurationFile(const std::filesystem::path& path)
{
    std::error_code kind;
    if (std::filesystem::is_directory(path, kind))
        ThrowReadError(path, SystemReason(EISDIR));
    // A pipe would hold the program in the open until something writes to it, a device forever.
    const auto type = std::filesystem::status(path, kind).type();
    // If status fails, the open below gets to give the system's reason.
    if (!kind && type != std::filesystem::file_type::regular)
        ThrowReadError(path, "it is not a plain file");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ThrowReadError(path, SystemReason(errno));
    std::string bytes;
    char chunk[4096];
    // The last, short chunk sets the fail state yet still counts: 5000 bytes arrive as 4096, then
    // 904.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > MaxConfigurationFileSize)
            ThrowReadError(path, "the file is too large for a configuration file");
    }
    if (in.bad())
        ThrowReadError(path, SystemReason(errno));
    return ConfigurationTextFromFileBytes(bytes);
}

std::string NotAConfigurationFileMessage(const std::filesystem::path& path)
{
    return "Cannot load \"" + Shown(path) +
           "\": it is not a configuration file.\r\n"
           "None of its lines could be read; the settings were left unchanged.";
}

std::string SuggestedConfigurationFileName(const std::function<int(int upper)>& random)
{
    const auto number = [&](int upper) {
        return std::to_string(std::clamp(random(upper), 0, upper));
    };
    // Separate statements fix the order of the random calls. Nothing is padded: 5, 42 and 7 give
    // "5427.orx".
    std::string name = number(99);
    name += number(999);
    name += number(999);
    return name + std::string(ConfigurationFileExtension);
}

std::string ConfigurationSaveName(std::string_view chosenPath)
{
    const std::size_t separator = chosenPath.find_last_of("/\\");
    // Searching past the folder keeps a ".orx" in a folder's name from counting.
    const std::string_view name =
        separator == std::string_view::npos ? chosenPath : chosenPath.substr(separator + 1);
    const std::size_t found = name.find(ConfigurationFileExtension);
    if (found != std::string_view::npos && found + ConfigurationFileExtension.size() == name.size())
        return std::string(chosenPath);
    return std::string(chosenPath) + std::string(ConfigurationFileExtension);
}

}  // namespace tv
