/*
 * Finds the baud rate at which the device answers: AutoDetectBaudRate sets one rate after another
 * on the open port, and ProbeDevice asks at each until a reply is recognised.
 */
#include "link/AutoDetect.h"

#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/FindToken.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

bool ProbeDevice(DeviceLink& link)
{
    // Drops bytes received earlier, which could otherwise be read as the answer at this rate.
    link.ComPort1.Purge();
    ProcessMessages();
    link.Pause(500);
    link.SendDeviceCommand(command::Cfg);
    ProcessMessages();
    link.Pause(500);
    return ContainsToken(link.ComPort1.Read(3000), token::Version);
}

int AutoDetectBaudRate(DeviceLink& link, const std::function<void()>& reportDetectedPort,
                       bool leaveLogModeFirst)
{
    if (!link.ComPort1.Connected())
        return 0;
    const int remembered = link.ComPort1.BaudRate();
    // Found or not, even when the port is lost: the port goes back to the rate it had.
    ScopeExit restore([&] { link.ComPort1.SetBaudRate(remembered); });
    link.EndReplyCapture();
    for (int code = 1; code <= 7; ++code) {
        // Codes start at 1 and the table at 0, so code 3 takes UartRates[2].
        link.ComPort1.SetBaudRate(UartRates[code - 1]);
        if (leaveLogModeFirst)
            link.WriteLogModeExit();
        if (ProbeDevice(link)) {
            if (reportDetectedPort)
                reportDetectedPort();
            return code;
        }
    }
    return 0;
}

}  // namespace tv
