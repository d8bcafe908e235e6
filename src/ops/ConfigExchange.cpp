#include "ops/ConfigExchange.h"

#include <QString>

#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"
#include "ops/OperationReport.h"

namespace tv {

ConfigurationReading::ConfigurationReading(DeviceLink& link, WaitOverlay* overlay)
    : link_(link), overlay_(overlay)
{
}

ConfigurationReading::~ConfigurationReading()
{
    if (!started_)
        return;
    link_.ComPort1.Purge();
    link_.ReplyBuffer.clear();
    link_.EndReplyCapture();
    if (overlay_)
        overlay_->stop_WaitState();
}

std::optional<std::string> ConfigurationReading::Run(OperationReport& report)
{
    link_.Pause(100);
    if (overlay_)
        overlay_->start_WaitState();
    started_ = true;
    link_.Pause(100);
    link_.BeginReplyCapture();
    link_.ComPort1.Purge();
    link_.ReplyBuffer.clear();

    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        link_.SendDeviceCommand(command::Cfg);
        answered = link_.WaitForReply(token::Version, 2000) == 1;
    }
    if (answered) {
        answered = false;
        for (int timeout : {1000, 2000, 3000, 4000}) {
            if (link_.WaitForReply(token::DumpEnd, timeout) == 1) {
                answered = true;
                break;
            }
        }
    }
    if (!answered) {
        report.Message(NoResponseMessage, ReportKind::Error);
        return std::nullopt;
    }
    return link_.ReplyBuffer;
}

ConfigurationWriteResult WriteConfiguration(DeviceLink& link, const ConfigurationCommands& commands,
                                            OperationReport& report, WaitOverlay* overlay,
                                            const std::function<bool(int rate)>& followRate)
{
    ConfigurationWriteResult result;
    if (overlay)
        overlay->start_WaitState();
    ScopeExit endWait([overlay] {
        if (overlay)
            overlay->stop_WaitState();
    });
    link.BeginReplyCapture();

    for (int timeout : {1000, 2000, 2000}) {
        link.SendDeviceCommand(command::Cfg);
        if (link.WaitForReply(token::Version, timeout) == 1) {
            result.answered = true;
            break;
        }
    }
    if (!result.answered) {
        report.Message(NoResponseMessage, ReportKind::Error);
        return result;
    }
    link.Pause(500);  // the rest of the dump
    link.ReplyBuffer.clear();

    result.uartRate = commands.uartRate;
    result.rateChanged = result.uartRate != link.ComPort1.BaudRate();
    for (std::size_t i = 0; i < commands.commands.size(); ++i) {
        const ConfigurationCommand& command = commands.commands[i];
        report.Log(command.text);
        link.SendDeviceCommand(command.text);
        // A device that knows no handshake flag gets the short form.
        if (i == 0 && link.WaitForReplyAndClear(token::Error, 200) == 1)
            link.SendDeviceCommand(commands.shortUartCommand);
        link.ReplyBuffer.clear();
        if (link.WaitForReplyAndClear(token::Error, 200) == 1)
            result.errorWord |= command.errorBit;
    }
    link.SendDeviceCommand(command::Save);
    link.Pause(200);
    link.SendDeviceCommand(command::Reset);
    link.Pause(200);
    if (overlay)
        overlay->stop_WaitState();

    if (result.errorWord == 0)
        report.Message(UploadSuccessMessage, ReportKind::Information);
    else
        report.Message(UploadErrorMessage(result.errorWord), ReportKind::Error);

    if (!result.rateChanged || !followRate || !followRate(result.uartRate))
        return result;
    if (!link.Session.Reopen(result.uartRate)) {
        report.Message(link.Session.CannotOpenText().toStdString(), ReportKind::Error);
        return result;
    }
    result.portFollowed = true;
    return result;
}

}  // namespace tv
