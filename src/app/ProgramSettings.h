#pragma once
// The settings file of this run, in the place ChooseSettingsPlace picks for this program.
#include "app/SettingsFile.h"

namespace tv {

// Needs the application object (its folder and the user's data folder); makes the data folder
// when the settings go there.
SettingsFile ProgramSettingsFile();

}  // namespace tv
