#pragma once
// Where the settings file and the working folders live. A program run from a folder it can write
// (a build folder, an unpacked archive) keeps them in the current folder with the working folders
// beside itself; an installed program, or one in a folder it cannot write, keeps them all in the
// user's data folder.
#include <filesystem>
#include <string>
#include <vector>

namespace tv {

struct ProgramLocation {
    std::filesystem::path programDir;  // the executable's folder
    std::filesystem::path currentDir;  // the process's current folder
    std::filesystem::path dataDir;     // the user's data folder; empty when the system has none
    std::vector<std::filesystem::path> installDirs;  // where an install puts the program
    // Folders below which every program is an installed one (Windows' Program Files): there the
    // folder may be writable (to an administrator, say) and is still no place for the files.
    std::vector<std::filesystem::path> programFolders;
};

// The folders' texts use the system's own separator ("C:\Tools\" on Windows), whatever the
// location was given with.
struct SettingsPlace {
    std::filesystem::path folder;  // holds the settings file
    std::string programDir;        // the CURRENT_DIR line, with its separator
    std::string workingBase;       // the base of a new file's working folders, with its separator
    bool dataFolder = false;       // true when `folder` is the user's data folder
};

// True when `programDir` is one of `installDirs` (the same folder, through links too).
bool IsInstalledIn(const std::filesystem::path& programDir,
                   const std::vector<std::filesystem::path>& installDirs);
// True when `folder` is one of `roots` or lies below one of them (through links too).
bool IsBelowAny(const std::filesystem::path& folder,
                const std::vector<std::filesystem::path>& roots);
// True when this process may create files in `folder`.
bool IsWritableFolder(const std::filesystem::path& folder);

// Where this system puts the user's files of this program: ~/.local/share/Tarnivolator (below
// $XDG_DATA_HOME when set), %APPDATA%\Tarnivolator on Windows; empty when the system names none.
std::filesystem::path ProgramDataFolder();
// A program in `programDir`, run from `currentDir`, on this system: its data folder, the folders
// an install puts it in, and the system's program folders.
ProgramLocation SystemProgramLocation(std::filesystem::path programDir,
                                      std::filesystem::path currentDir);

// The place for a program at `location`; `programDirWritable` as IsWritableFolder tells.
SettingsPlace ChooseSettingsPlace(const ProgramLocation& location, bool programDirWritable);

}  // namespace tv
