#include "app/ProgramContext.h"

#include "app/SettingsFile.h"
#include "link/TForm2.h"
#include "link/TForm3.h"

namespace tv {

void ProgramContext::start_WaitState()
{
    if (overlay)
        overlay->start_WaitState();
}

void ProgramContext::stop_WaitState()
{
    if (overlay)
        overlay->stop_WaitState();
}

void ProgramContext::ShowPortDialog()
{
    if (portDialog)
        portDialog->ShowDialog();
}

void ProgramContext::WriteSettingsFile()
{
    if (settings)
        settings->WriteSettingsFile();
}

}  // namespace tv
