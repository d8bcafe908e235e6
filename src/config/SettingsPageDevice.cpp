// The Settings page's exchanges with the device: "Get config from device" and
// "S&et config to device". The sequences themselves are operations of the link layer
// (ops/ConfigExchange.h); the page gives them its values and shows what they report.
#include <QLineEdit>

#include "app/BoxReport.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "config/ConfigurationDump.h"
#include "config/DeviceText.h"
#include "config/SettingsPage.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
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
    serialBaudChanged = false;
    ClearComparisonMarks();
    if (!RequireOpenPort())
        return;
    deviceReport_.reset();
    deviceReportOutdated_ = false;
    LabeledEdit7->clear();
    ShowResult(this, context_.runner->Run("Get config", Stoppable::Yes,
                                          [this] { return GetConfigFromDevice(); }));
}

OperationResult SettingsPage::GetConfigFromDevice()
{
    // Held until the end: what was read is shown while the overlay still stands.
    ConfigurationReading exchange(*context_.link);
    std::string dump;
    if (OperationResult result = exchange.Run(dump); !result.Ok())
        return result;
    const ParsedConfigurationDump parsed = ParseConfigurationDump(dump);
    ApplyConfiguration(parsed);
    // A line that could not be read leaves a control that does not show the device's value.
    if (parsed.unreadLines.empty())
        deviceReport_ = Configuration();
    const std::string unread = UnreadLinesMessage(parsed.unreadLines);
    if (!unread.empty())
        ShowMessageBox(this, DeviceText(unread), MsgKind::Warning, MsgButtons::Ok);
    Q_EMIT ConfigurationRead(LabeledEdit7->text());
    return OperationResult::Done();
}

void SettingsPage::Button4Click()
{
    if (!RequireOpenPort() || !DeviceTakesTheTexts())
        return;
    // The write reports its own messages, before the rate question that may follow.
    const OperationResult result = context_.runner->Run(
        "Set config", Stoppable::No, [this] { return SetConfigToDevice(); });
    if (result.outcome == Outcome::Busy)
        ShowResult(this, result);
    // Whatever reached the device may have changed it since it was read.
    else if (result.outcome != Outcome::NoAnswer)
        deviceReportOutdated_ = true;
}

OperationResult SettingsPage::SetConfigToDevice()
{
    BoxReport report(this);
    const auto followRate = [this](int) {
        return ShowMessageBox(this, QString::fromLatin1(BaudChangeQuestion), MsgKind::Information,
                              MsgButtons::YesNo) == MsgResult::Yes;
    };
    ConfigurationWriteResult result;
    WriteConfiguration(*context_.link, BuildConfigurationCommands(Configuration()), report,
                       followRate, result);
    if (result.answered)
        serialBaudChanged = false;
    return result.result;
}

}  // namespace tv
