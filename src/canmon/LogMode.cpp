#include "canmon/LogMode.h"

#include "link/DeviceLink.h"
#include "link/Protocol.h"

namespace tv {

OperationResult EnterLogMode(DeviceLink& link)
{
    link.BeginReplyCapture();
    DeviceLink::SetInterval(link.Timer_serial, 200);
    // The wait below relies on the pump to bring the answer.
    if (!link.Timer_serial.isActive())
        link.Timer_serial.start();
    link.Session.Goodbye();
    link.SendDeviceCommand(command::Fms);
    link.Pause(300);
    // From "#LOG" on the device may have switched, whatever the program heard of it: every way
    // out but its answer takes it back out of LOG mode with the exit frame, also an answer that
    // comes after the wait.
    bool answered = false;
    try {
        link.SendDeviceCommand(command::Log);
        answered = link.WaitForReplyAndClear(token::LogMode, 500) == 1;
    } catch (const OperationStopped&) {
        link.ClearStop();
        link.WriteLogModeExit();
        throw;
    }
    if (!answered) {
        link.WriteLogModeExit();
        return OperationResult::Failed(Outcome::NoAnswer, LogModeNoAnswerMessage,
                                       ReportKind::Warning);
    }
    // The pump stops before the purge: what arrives from now on is stream, and a pump tick in
    // the pause below would take it away from the decoder.
    link.Timer_serial.stop();
    link.ComPort1.Purge();
    link.ReplyBuffer.clear();
    link.Pause(100);
    return OperationResult::Done();
}

void LeaveLogMode(DeviceLink& link, int rate)
{
    link.ComPort1.Purge();
    link.BeginReplyCapture();
    link.Timer_serial.start();
    link.Pause(100);
    link.WriteRaw(FmsControlFrame);
    link.Pause(500);
    link.SendDeviceCommand(command::Cfg);
    if (link.WaitForReplyAndClear(token::Version, 500) == 1) {
        link.Pause(500);
        link.SendDeviceCommand(command::Reset);
    }
    link.Pause(200);
    if (rate > 0)
        link.Session.SetRate(rate);
    link.Pause(200);
}

}  // namespace tv
