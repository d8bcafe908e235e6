// The Settings page's configuration files: "Save configuration file" and "Load configuration file".
#include <QLineEdit>
#include <random>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/RememberedFolder.h"
#include "app/SettingsFile.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationFile.h"
#include "config/ConfigurationWriter.h"
#include "config/DeviceText.h"
#include "config/SettingsPage.h"
#include "link/Delay.h"

namespace tv {

namespace {

// Save and load both start from this request, so they share one filter, suffix and starting
// folder. Only the save path adds a suggested file name.
FileDialogRequest ThemeDialog(const std::string& folder)
{
    FileDialogRequest request;
    request.title = QStringLiteral("FMS interface theme file");
    request.directory = QString::fromStdString(folder);
    request.filter = QStringLiteral("Orvex theme file (*.orx)");
    request.defaultSuffix = QStringLiteral("orx");
    return request;
}

}  // namespace

// When RememberedFolder yields no folder, neither the setting nor the settings file is touched.
void SettingsPage::RememberConfigurationFolder(const QString& path)
{
    if (const std::optional<std::string> folder = RememberedFolder(path.toStdString())) {
        context_.settings->values.DIR_CONFIGURATION = *folder;
        context_.WriteSettingsFile();
    }
}

void SettingsPage::Button3Click()
{
    if (!DeviceTakesTheTexts())
        return;
    static std::mt19937 generator{std::random_device{}()};
    FileDialogRequest request = ThemeDialog(context_.settings->values.DIR_CONFIGURATION);
    request.fileName = QString::fromStdString(SuggestedConfigurationFileName(
        [](int upper) { return std::uniform_int_distribution<int>(0, upper)(generator); }));
    // The question comes below, for the name the save completes, and only there.
    request.confirmOverwrite = false;
    const QString chosen = GetSaveFileName(this, request);
    if (chosen.isEmpty())
        return;  // the suggested name has no folder to remember
    const std::string path = ConfigurationSaveName(chosen.toStdString());
    std::error_code error;
    if (std::filesystem::exists(PathFromUtf8(path), error) &&
        ShowMessageBox(this, QString::fromLatin1(OverwriteQuestion), MsgKind::Confirmation,
                       MsgButtons::YesNo) != MsgResult::Yes)
        return;
    try {
        // The old file is replaced only once the new one is complete.
        ReplaceFileAtomically(PathFromUtf8(path), FormatConfigurationFile(Configuration()));
    } catch (const std::runtime_error& failure) {
        ShowMessageBox(this, QString::fromUtf8(failure.what()), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    RememberConfigurationFolder(chosen);
}

void SettingsPage::Button2Click()
{
    FileDialogRequest request = ThemeDialog(context_.settings->values.DIR_CONFIGURATION);
    ProcessMessages();
    const QString chosen = GetOpenFileName(this, request);
    if (!chosen.isEmpty()) {
        lastLoadedFile_ = chosen;
        context_.start_WaitState();
        std::string text;
        try {
            text = ReadConfigurationFile(PathFromUtf8(chosen.toStdString()));
        } catch (const std::runtime_error& failure) {
            context_.stop_WaitState();
            ShowMessageBox(this, QString::fromUtf8(failure.what()), MsgKind::Error, MsgButtons::Ok);
            return;
        }
        const ParsedConfigurationDump parsed = ParseConfigurationFile(text);
        if (parsed.readLines == 0) {
            context_.stop_WaitState();
            ShowMessageBox(this,
                           QString::fromStdString(NotAConfigurationFileMessage(
                               PathFromUtf8(chosen.toStdString()))),
                           MsgKind::Error, MsgButtons::Ok);
            return;  // as after a failed read: the remembered folder stays too
        }
        ClearComparisonMarks();
        deviceReport_.reset();
        ApplyConfiguration(parsed);
        LabeledEdit7->clear();
        context_.stop_WaitState();
        const std::string unread = UnreadLinesMessage(parsed.unreadLines);
        if (!unread.empty())
            ShowMessageBox(this, DeviceText(unread), MsgKind::Warning, MsgButtons::Ok);
    }
    // The dialog keeps its last file: a cancelled dialog stores that file's folder again.
    RememberConfigurationFolder(lastLoadedFile_);
}

}  // namespace tv
