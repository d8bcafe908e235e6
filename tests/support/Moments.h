#pragma once
// Moments at which a plugged device's fault strikes. Apart from the plug: "Heard" names another
// thing in the scripted device's tests.
#include <cstdint>
#include <string>

#include "support/PluggedDevice.h"

namespace tv::test {

inline bool Now(const sim::OrvexDevice&)
{
    return true;
}

inline Moment Heard(std::string text)
{
    return [text](const sim::OrvexDevice& d) {
        return d.ReceivedBytes().find(text) != std::string::npos;
    };
}

// Bytes the bootloader heard after its greeting.
inline Moment UpdateBytes(std::size_t count)
{
    return [count](const sim::OrvexDevice& d) {
        std::size_t bytes = 0;
        for (const sim::ReceivedChunk& chunk : d.Recording())
            if (chunk.mode == sim::DeviceMode::Update)
                bytes += chunk.bytes.size();
        return bytes >= count;
    };
}

inline Moment LogFrames(std::int64_t count)
{
    return [count](const sim::OrvexDevice& d) { return d.LogFramesSent() >= count; };
}

inline Moment FramesPlayed(std::size_t count)
{
    return [count](const sim::OrvexDevice& d) { return d.PlayedFrames().size() >= count; };
}

}  // namespace tv::test
