#include "ops/ConfigExchange.h"

#include <QString>

#include "config/ConfigurationDump.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "ops/OperationReport.h"

namespace tv {

namespace {

std::string RateKeptMessage(int refusedRate, int keptRate)
{
    return "The device refused the new UART rate of " + std::to_string(refusedRate) +
           " bps and keeps its rate of " + std::to_string(keptRate) + " bps.";
}

}  // namespace

ConfigurationReading::ConfigurationReading(DeviceLink& link) : link_(link) {}

ConfigurationReading::~ConfigurationReading()
{
    // A reading that was never run has not touched the port, so there is nothing to undo.
    if (!started_)
        return;
    link_.ComPort1.Purge();
    link_.ReplyBuffer.clear();
    link_.EndReplyCapture();
}

OperationResult ConfigurationReading::Run(std::string& dump)
{
    started_ = true;
    link_.Pause(100);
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
        // The dump's last line, whole: its "sfx," may come before the rest of it.
        const auto whole = [](std::string_view reply) {
            return FindConfigurationLine(reply, token::DumpEnd).has_value();
        };
        bool complete = false;
        for (int timeout : {1000, 2000, 3000, 4000}) {
            if (link_.WaitForReplyUntil(whole, timeout) == 1) {
                complete = true;
                break;
            }
        }
        // A last line that never ended is read as a line that could not be read.
        answered = complete || link_.ReplyBuffer.find(token::DumpEnd) != std::string::npos;
    }
    if (!answered)
        return OperationResult::Failed(Outcome::NoAnswer, NoResponseMessage);
    dump = link_.ReplyBuffer;
    return OperationResult::Done();
}

void WriteConfiguration(DeviceLink& link, const ConfigurationCommands& commands,
                        OperationReport& report, const std::function<bool(int rate)>& followRate,
                        ConfigurationWriteResult& result)
{
    result = {};
    link.BeginReplyCapture();

    for (int timeout : {1000, 2000, 2000}) {
        link.SendDeviceCommand(command::Cfg);
        if (link.WaitForReply(token::Version, timeout) == 1) {
            result.answered = true;
            break;
        }
    }
    if (!result.answered) {
        result.result = OperationResult::Failed(Outcome::NoAnswer, NoResponseMessage);
        report.Message(NoResponseMessage, ReportKind::Error);
        return;
    }
    link.Pause(500);  // the rest of the dump
    if (const auto version = FindConfigurationLine(link.ReplyBuffer, token::Version))
        result.versionLine = std::string(*version);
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

    // Bit 1 is the UART command's, decided by its second window whichever form was sent last.
    result.rateRefused =
        result.rateChanged && (result.errorWord & commands.commands[0].errorBit) != 0;
    if (result.errorWord == 0) {
        result.result = OperationResult::Done(std::string(UploadSuccessMessage));
    } else {
        std::string message = UploadErrorMessage(result.errorWord);
        if (result.rateRefused)
            message += "\r\n" + RateKeptMessage(result.uartRate, link.ComPort1.BaudRate());
        result.result = OperationResult::Failed(Outcome::Refused, message);
    }
    report.Message(result.result.message, result.result.kind);

    if (!result.rateChanged || result.rateRefused || !followRate || !followRate(result.uartRate))
        return;
    if (!link.Session.Reopen(result.uartRate)) {
        report.Message(link.Session.CannotOpenText().toStdString(), ReportKind::Error);
        return;
    }
    result.portFollowed = true;
}

}  // namespace tv
