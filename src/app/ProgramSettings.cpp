#include "app/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "BuildSettings.h"
#include "app/SettingsPlace.h"

namespace tv {

SettingsFile ProgramSettingsFile()
{
    ProgramLocation location;
    location.programDir = PathFromUtf8(QCoreApplication::applicationDirPath().toStdString());
    location.currentDir = std::filesystem::current_path();
    location.dataDir = PathFromUtf8(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
    location.installDirs = {PathFromUtf8(build::InstallBinDir),
                            PathFromUtf8(build::PackageBinDir)};
    const SettingsPlace place = ChooseSettingsPlace(location, IsWritableFolder(location.programDir));
    // A folder that cannot be made leaves the settings unwritten, as an unwritable current folder
    // always did: the program runs with the values it has.
    if (place.dataFolder)
        QDir().mkpath(QString::fromStdString(PathToUtf8(place.folder)));
    return SettingsFile(place.folder, place.programDir, place.workingBase);
}

}  // namespace tv
