#include "app/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>

#include "app/SettingsPlace.h"

namespace tv {

SettingsFile ProgramSettingsFile()
{
    const ProgramLocation location = SystemProgramLocation(
        PathFromUtf8(QCoreApplication::applicationDirPath().toStdString()),
        std::filesystem::current_path());
    const SettingsPlace place = ChooseSettingsPlace(location, IsWritableFolder(location.programDir));
    // A folder that cannot be made leaves the settings unwritten, as an unwritable current folder
    // always did: the program runs with the values it has.
    if (place.dataFolder)
        QDir().mkpath(QString::fromStdString(PathToUtf8(place.folder)));
    return SettingsFile(place.folder, place.programDir, place.workingBase);
}

}  // namespace tv
