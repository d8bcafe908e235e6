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
};

struct SettingsPlace {
    std::filesystem::path folder;  // holds the settings file
    std::string programDir;        // the CURRENT_DIR line, with its separator
    std::string workingBase;       // the base of a new file's working folders, with its separator
    bool dataFolder = false;       // true when `folder` is the user's data folder
};

// True when `programDir` is one of `installDirs` (the same folder, through links too).
bool IsInstalledIn(const std::filesystem::path& programDir,
                   const std::vector<std::filesystem::path>& installDirs);
// True when this process may create files in `folder`.
bool IsWritableFolder(const std::filesystem::path& folder);

// The place for a program at `location`; `programDirWritable` as IsWritableFolder tells.
SettingsPlace ChooseSettingsPlace(const ProgramLocation& location, bool programDirWritable);

}  // namespace tv
