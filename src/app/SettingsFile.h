#pragma once
// "Tarnivolator.ini": five settings kept between runs, and the working folders of a first run.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

inline constexpr std::string_view SettingsFileName = "Tarnivolator.ini";

struct AppSettings {
    std::string CURRENT_DIR;
    std::string DIR_CONFIGURATION;
    std::string DIR_UPD;
    std::string DIR_CAN_LOG;
    std::string LAST_COM;
};

// Values of a newly created file; programDir ends with its path separator.
AppSettings NewAppSettings(std::string_view programDir);

// The ten CR LF lines of the file; line 6 always names programDir.
std::string FormatSettingsFile(const AppSettings& values, std::string_view programDir);

// A file this program did not write, or that got damaged: a NUL byte, no "[General]" line, or more
// than MaxSettingsFileSize bytes.
inline constexpr std::size_t MaxSettingsFileSize = 64 * 1024;
bool IsMalformedSettingsText(std::string_view text);

// The read rules: the four folders fall back to ".", LAST_COM keeps its value, known keys set their
// value (the last occurrence wins). Returns false for a malformed text, after the fallbacks.
bool ReadSettingsText(std::string_view text, AppSettings& values);

// A loose file of a first run that stayed where it was: its working folder already holds a file
// of that name.
struct LeftFile {
    std::filesystem::path file;
    std::filesystem::path folder;  // the working folder it was to go into
};

// What the user is told about the files a first run left; empty when none was left.
std::string LeftFilesMessage(const std::vector<LeftFile>& left);

// The settings file in `folder` (the process's current folder in the program). The working
// folders of a first run are made where the settings point: in `workingBase`, which is the
// program's folder unless the program keeps its files in the user's data folder.
class SettingsFile {
public:
    SettingsFile(std::filesystem::path folder, std::string programDir);
    SettingsFile(std::filesystem::path folder, std::string programDir, std::string workingBase);

    AppSettings values;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path FilePath() const;
    const std::string& ProgramDir() const { return programDir_; }

    // Creates the file with the values of a new file when it does not exist; true when created.
    bool CreateSettingsFile();
    // True when the file was read and is not malformed.
    bool ReadSettingsFile();
    // Replaces the file with the current values. The new text goes to a temporary file first, so a
    // failure never leaves a truncated file. Throws std::runtime_error with the system's reason.
    void WriteSettingsFile();
    // Creates the folders DIR_CONFIGURATION, DIR_UPD and DIR_CAN_LOG name (relative ones in
    // Folder()) and moves the loose "*.orx" and "*.upd" files of Folder() into the first two, but
    // only into a working folder that lies in Folder() itself, and never over a file: a loose file
    // whose name is taken stays, and is returned.
    std::vector<LeftFile> CreateWorkingDirectories();
    // Start-up: read; a file that cannot be read is deleted and created anew with its folders.
    // Returns the loose files that a first run left where they were.
    std::vector<LeftFile> StartUp();
    // Where a working-folder value points: a relative one (".", or empty) lies in Folder(), as
    // the first run made it there, never in whatever folder the program was started from.
    std::filesystem::path WorkingFolder(const std::string& value) const;

private:
    void MoveFiles(std::string_view extension, const std::filesystem::path& target,
                   std::vector<LeftFile>& left);

    std::filesystem::path folder_;
    std::string programDir_;
    std::string workingBase_;
};

// UTF-8 text to a path and back, the same on every platform.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);

// Writes `bytes` to `target` through a temporary file beside it, replacing `target` only when the
// new file is complete. A file replaced keeps its mode; when `target` is a symbolic link, the
// file it leads to is replaced and the link stays. Throws std::runtime_error with the system's
// reason on failure; the old file is then left as it was.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tv
