#include "app/SettingsPlace.h"

#include "BuildSettings.h"
#include "app/Platform.h"
#include "app/SettingsFile.h"

namespace tv {

namespace {

constexpr char Separator = static_cast<char>(std::filesystem::path::preferred_separator);

std::string WithSeparator(std::filesystem::path folder)
{
    // Qt names the program's folder with "/" on Windows too.
    std::string text = PathToUtf8(folder.make_preferred());
    if (text.empty() || (text.back() != '/' && text.back() != Separator))
        text += Separator;
    return text;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    // A folder that does not exist (yet) still names the install when the names agree.
    return (a / "").lexically_normal() == (b / "").lexically_normal();
}

}  // namespace

bool IsInstalledIn(const std::filesystem::path& programDir,
                   const std::vector<std::filesystem::path>& installDirs)
{
    for (const std::filesystem::path& dir : installDirs)
        if (!dir.empty() && SameFolder(programDir, dir))
            return true;
    return false;
}

bool IsBelowAny(const std::filesystem::path& folder,
                const std::vector<std::filesystem::path>& roots)
{
    for (const std::filesystem::path& root : roots) {
        if (root.empty())
            continue;
        // Whole names only: "Program Files (x86)" does not lie in "Program Files".
        for (std::filesystem::path at = (folder / "").lexically_normal().parent_path();
             !at.empty(); at = at.parent_path()) {
            if (SameFolder(at, root))
                return true;
            if (at == at.parent_path())
                break;
        }
    }
    return false;
}

bool IsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && FolderAllowsWriting(folder);
}

std::filesystem::path ProgramDataFolder()
{
    const std::filesystem::path folder = UserDataFolder();
    return folder.empty() ? folder : folder / "Tarnivolator";
}

ProgramLocation SystemProgramLocation(std::filesystem::path programDir,
                                      std::filesystem::path currentDir)
{
    return {std::move(programDir),
            std::move(currentDir),
            ProgramDataFolder(),
            {PathFromUtf8(build::InstallBinDir), PathFromUtf8(build::PackageBinDir)},
            ProgramFolders()};
}

SettingsPlace ChooseSettingsPlace(const ProgramLocation& location, bool programDirWritable)
{
    SettingsPlace place;
    place.programDir = WithSeparator(location.programDir);
    const bool installed = IsInstalledIn(location.programDir, location.installDirs) ||
                           IsBelowAny(location.programDir, location.programFolders);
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
