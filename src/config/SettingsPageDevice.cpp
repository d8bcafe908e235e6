// The Settings page's exchanges with the device: "Get config from device" and
// "S&et config to device". The sequences themselves are operations of the link layer
// (ops/ConfigExchange.h); the page gives them its values and shows what they report.
#include <QLineEdit>

#include "app/BoxReport.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "config/ConfigurationDump.h"
#include "config/SettingsPage.h"
#include "link/DeviceLink.h"
#include "link/TForm3.h"
#include "ops/ConfigExchange.h"

namespace tv {

namespace {

const QString PortClosedMessage = QStringLiteral("Please connect to serial port first!");

}  // namespace

bool SettingsPage::RequireOpenPort()
{
    if (context_.link->ComPort1.Connected())
        return true;
    ShowMessageBox(this, PortClosedMessage, MsgKind::Error, MsgButtons::Ok);
    context_.stop_WaitState();
    context_.ShowPortDialog();
    return false;
}

void SettingsPage::Button1Click()
{
    RunExchange([this] { GetConfigFromDevice(); });
}

void SettingsPage::GetConfigFromDevice()
{
    serialBaudChanged = false;
    if (!RequireOpenPort())
        return;
    LabeledEdit7->clear();
    BoxReport report(this);
    // Held until the end of the handler: what was read is shown while the overlay still stands.
    ConfigurationReading exchange(*context_.link, context_.overlay);
    const std::optional<std::string> dump = exchange.Run(report);
    if (!dump)
        return;
    const ParsedConfigurationDump parsed = ParseConfigurationDump(*dump);
    ApplyConfiguration(parsed);
    const std::string unread = UnreadLinesMessage(parsed.unreadLines);
    if (!unread.empty())
        ShowMessageBox(this, QString::fromStdString(unread), MsgKind::Warning, MsgButtons::Ok);
    emit ConfigurationRead(LabeledEdit7->text());
}

void SettingsPage::Button4Click()
{
    RunExchange([this] { SetConfigToDevice(); });
}

void SettingsPage::SetConfigToDevice()
{
    if (!RequireOpenPort())
        return;
    BoxReport report(this);
    const auto followRate = [this](int) {
        return ShowMessageBox(this, QString::fromLatin1(BaudChangeQuestion), MsgKind::Information,
                              MsgButtons::YesNo) == MsgResult::Yes;
    };
    const ConfigurationWriteResult result =
        WriteConfiguration(*context_.link, BuildConfigurationCommands(Configuration()), report,
                           context_.overlay, followRate);
    if (result.answered)
        serialBaudChanged = false;
}

}  // namespace tv
