#pragma once
// What a simulated device heard at the rate it listens at: bytes that went by at another rate
// are noise to it and left out.
#include <string>

#include "sim/OrvexDevice.h"

namespace tv::test {

inline std::string HeardAtItsRate(const sim::OrvexDevice& device)
{
    std::string heard;
    for (const sim::ReceivedChunk& chunk : device.Recording())
        if (chunk.heard)
            heard += chunk.bytes;
    return heard;
}

// True once the device has heard the last command of the restore that follows a connect and runs
// its application: "#FMS" answered in time, or, for a device slower to answer, the "#RESET" that
// ends the restore and the restart behind it.
inline bool BackFromTheRestore(const sim::OrvexDevice& device)
{
    const std::string heard = device.ReceivedBytes();
    return (heard.ends_with("#FMS\r\n") || heard.ends_with("#RESET\r\n")) &&
           device.Mode() == sim::DeviceMode::Fms;
}

}  // namespace tv::test
