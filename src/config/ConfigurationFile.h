#pragma once
// Configuration files (".orx"): reading one into the parser's text, and their names. Writing is
// ReplaceFileAtomically (app/SettingsFile.h) with FormatConfigurationFile (ConfigurationWriter.h),
// so a failed save leaves the old file as it was. The texts are UTF-8 both ways.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tv {

inline constexpr std::string_view ConfigurationFileExtension = ".orx";

// A configuration file holds a few hundred bytes; anything above this is refused as a whole
// rather than read into memory.
inline constexpr std::size_t MaxConfigurationFileSize = 1024 * 1024;

// The file's lines, each followed by CR LF: lines ended by CR LF or by LF alone read alike, and a
// last line without an end counts too. A CR not followed by LF is part of its line.
std::string ConfigurationTextFromFileBytes(std::string_view bytes);

// Reads the file into the parser's text. Throws std::runtime_error with the system's reason.
std::string ReadConfigurationFile(const std::filesystem::path& path);

// The error shown for a file in which no configuration line can be read (ParseConfigurationFile
// reads none): such a file is refused and changes nothing.
std::string NotAConfigurationFileMessage(const std::filesystem::path& path);

// A number 0 … 99, then two numbers 0 … 999, then ".orx". `random(upper)` returns a number from 0
// to upper; anything outside that range is clamped.
std::string SuggestedConfigurationFileName(const std::function<int(int upper)>& random);

// The name a save writes to: unchanged when the first ".orx" of the file name (the part after the
// last "/" or "\") ends it; otherwise, ".orx" elsewhere in the name or not at all (another
// extension, ".ORX"), the chosen path with ".orx" appended, in the chosen folder.
std::string ConfigurationSaveName(std::string_view chosenPath);

}  // namespace tv
