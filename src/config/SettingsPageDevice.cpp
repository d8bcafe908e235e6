// The Settings page's exchanges with the device: "Get config from device" and
// "S&et config to device".
#include <QLineEdit>

#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationWriter.h"
#include "config/SettingsPage.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

namespace {

const QString PortClosedMessage = QStringLiteral("Please connect to serial port first!");
const QString NoResponseMessage = QStringLiteral(
    "No response from ORVEX FMS interface .\r\nPlease disconnect and reconnect the interface");

// Ends an exchange however it ends (a thrown error included): the port's buffers, the reply
// capture and the overlay are never left behind.
class ExchangeEnd {
public:
    ExchangeEnd(ProgramContext& context) : context_(context) {}
    ~ExchangeEnd()
    {
        DeviceLink& link = *context_.link;
        link.ComPort1.Purge();
        link.ReplyBuffer.clear();
        link.EndReplyCapture();
        context_.stop_WaitState();
    }
    ExchangeEnd(const ExchangeEnd&) = delete;
    ExchangeEnd& operator=(const ExchangeEnd&) = delete;

private:
    ProgramContext& context_;
};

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
    DeviceLink& link = *context_.link;
    link.Pause(100);
    LabeledEdit7->clear();
    context_.start_WaitState();
    ExchangeEnd end(context_);
    link.Pause(100);
    link.BeginReplyCapture();
    link.ComPort1.Purge();
    link.ReplyBuffer.clear();

    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        link.SendDeviceCommand(command::Cfg);
        answered = link.WaitForReply(token::Version, 2000) == 1;
    }
    if (answered) {
        answered = false;
        for (int timeout : {1000, 2000, 3000, 4000}) {
            if (link.WaitForReply(token::DumpEnd, timeout) == 1) {
                answered = true;
                break;
            }
        }
    }
    if (!answered) {
        ShowMessageBox(this, NoResponseMessage, MsgKind::Error, MsgButtons::Ok);
        return;
    }
    const ParsedConfigurationDump parsed = ParseConfigurationDump(link.ReplyBuffer);
    ApplyConfiguration(parsed);
    const std::string unread = UnreadLinesMessage(parsed.unreadLines);
    if (!unread.empty())
        ShowMessageBox(this, QString::fromStdString(unread), MsgKind::Warning, MsgButtons::Ok);
    emit ConfigurationRead(LabeledEdit7->text());
}

}  // namespace tv

namespace tv {

void SettingsPage::Button4Click()
{
    RunExchange([this] { SetConfigToDevice(); });
}

void SettingsPage::SetConfigToDevice()
{
    if (!RequireOpenPort())
        return;
    DeviceLink& link = *context_.link;
    context_.start_WaitState();
    ScopeExit endWait([this] { context_.stop_WaitState(); });
    link.BeginReplyCapture();

    bool answered = false;
    for (int timeout : {1000, 2000, 2000}) {
        link.SendDeviceCommand(command::Cfg);
        if (link.WaitForReply(token::Version, timeout) == 1) {
            answered = true;
            break;
        }
    }
    if (!answered) {
        ShowMessageBox(this, NoResponseMessage, MsgKind::Error, MsgButtons::Ok);
        return;
    }
    link.Pause(500);  // the rest of the dump
    link.ReplyBuffer.clear();
    serialBaudChanged = false;
    unsigned errorWord = 0;

    const ConfigurationCommands commands = BuildConfigurationCommands(Configuration());
    const int chosenRate = commands.uartRate;
    if (chosenRate != link.ComPort1.BaudRate())
        serialBaudChanged = true;
    for (std::size_t i = 0; i < commands.commands.size(); ++i) {
        const ConfigurationCommand& command = commands.commands[i];
        link.SendDeviceCommand(command.text);
        if (i == 0 && link.WaitForReplyAndClear(token::Error, 200) == 1)
            link.SendDeviceCommand(commands.shortUartCommand);  // a device that knows no handshake flag
        link.ReplyBuffer.clear();
        if (link.WaitForReplyAndClear(token::Error, 200) == 1)
            errorWord |= command.errorBit;
    }
    link.SendDeviceCommand(command::Save);
    link.Pause(200);
    link.SendDeviceCommand(command::Reset);
    link.Pause(200);
    context_.stop_WaitState();

    if (errorWord == 0)
        ShowMessageBox(this, QString::fromLatin1(UploadSuccessMessage), MsgKind::Information,
                       MsgButtons::Ok);
    else
        ShowMessageBox(this, QString::fromStdString(UploadErrorMessage(errorWord)), MsgKind::Error,
                       MsgButtons::Ok);

    if (!serialBaudChanged)
        return;
    serialBaudChanged = false;
    if (ShowMessageBox(this, QString::fromLatin1(BaudChangeQuestion), MsgKind::Information,
                       MsgButtons::YesNo) != MsgResult::Yes)
        return;
    link.ComPort1.Close();
    link.ComPort1.SetBaudRate(chosenRate);
    if (!link.ComPort1.Open())
        ShowMessageBox(this, QStringLiteral("Cannot open this serial port.\r\n") + link.ComPort1.LastError(),
                       MsgKind::Error, MsgButtons::Ok);
}

}  // namespace tv
