#include "app/ProgramContext.h"

#include <QString>
#include <stdexcept>

#include "app/Messages.h"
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

bool ProgramContext::RefusedInLogMode()
{
    if (!LogModeActive)
        return false;
    ShowMessageBox(mainWindow, QStringLiteral("Please disconnect first !"), MsgKind::Error,
                   MsgButtons::Ok);
    return true;
}

void ProgramContext::WriteSettingsFile()
{
    if (!settings)
        return;
    try {
        settings->WriteSettingsFile();
    } catch (const std::runtime_error& failure) {
        // Thrown on, it would end a connect before its restore sequence, or a file choice before
        // the file is shown, for a file that only remembers folders.
        if (settingsWriteFailureShown)
            return;
        settingsWriteFailureShown = true;
        ShowMessageBox(mainWindow,
                       QString::fromUtf8(failure.what()) +
                           QStringLiteral("\r\nThe settings are kept until the program ends."),
                       MsgKind::Warning, MsgButtons::Ok);
    }
}

}  // namespace tv
