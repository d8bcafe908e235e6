#include "link/AutoDetect.h"

#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/FindToken.h"
#include "link/Protocol.h"

namespace tv {

bool ProbeDevice(DeviceLink& link)
{
    link.ComPort1.Purge();
    ProcessMessages();
    Delay(500);
    link.SendDeviceCommand(command::Cfg);
    ProcessMessages();
    Delay(500);
    return ContainsToken(link.ComPort1.Read(3000), token::Version);
}

int AutoDetectBaudRate(DeviceLink& link, const std::function<void()>& reportDetectedPort)
{
    if (!link.ComPort1.Connected())
        return 0;
    const int remembered = link.ComPort1.BaudRate();
    link.EndReplyCapture();
    for (int code = 1; code <= 7; ++code) {
        link.ComPort1.SetBaudRate(UartRates[code - 1]);
        if (ProbeDevice(link)) {
            if (reportDetectedPort)
                reportDetectedPort();
            link.ComPort1.SetBaudRate(remembered);
            return code;
        }
    }
    // Not found: the port goes back to the rate it had, as after a success.
    link.ComPort1.SetBaudRate(remembered);
    return 0;
}

}  // namespace tv
