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

}  // namespace tv::test
