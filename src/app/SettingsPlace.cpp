/*
 * Decides whether a run keeps its files in the current folder or in the user's data folder, and
 * derives the base of the working folders from the same choice. ChooseSettingsPlace asks
 * IsInstalledIn itself but takes the result of the write test as a flag.
 */
#include "app/SettingsPlace.h"

#include "app/Platform.h"
#include "app/SettingsFile.h"

namespace tv {

namespace {

std::string WithSeparator(const std::filesystem::path& folder)
{
    std::string text = PathToUtf8(folder);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

}  // namespace

bool IsInstalledIn(const std::filesystem::path& programDir,
                   const std::vector<std::filesystem::path>& installDirs)
{
    for (const std::filesystem::path& dir : installDirs) {
        if (dir.empty())
            continue;
        // With an error code, equivalent returns false for a missing folder instead of throwing,
        // and the comparison of names below decides.
        std::error_code error;
        if (std::filesystem::equivalent(programDir, dir, error))
            return true;
        // A folder that does not exist (yet) still names the install when the names agree.
        if ((programDir / "").lexically_normal() == (dir / "").lexically_normal())
            return true;
    }
    return false;
}

bool IsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && FolderAllowsWriting(folder);
}

SettingsPlace ChooseSettingsPlace(const ProgramLocation& location, bool programDirWritable)
{
    SettingsPlace place;
    place.programDir = WithSeparator(location.programDir);
    const bool installed = IsInstalledIn(location.programDir, location.installDirs);
    // An installed program goes to the data folder even when its own folder is writable. Without a
    // data folder, the current folder serves in every case.
    if ((installed || !programDirWritable) && !location.dataDir.empty()) {
        place.folder = location.dataDir;
        place.workingBase = WithSeparator(location.dataDir);
        place.dataFolder = true;
    } else {
        place.folder = location.currentDir;
        place.workingBase = place.programDir;
    }
    return place;
}

}  // namespace tv
