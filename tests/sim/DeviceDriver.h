#pragma once
// Drives an OrvexDevice the way a host does, on a clock of the test's own.
#include <chrono>
#include <string>
#include <string_view>

#include "sim/OrvexDevice.h"

namespace tv::sim::test {

using namespace std::chrono_literals;

// A device that sends nothing on its own in FMS Mode, so that answers stand alone.
inline DeviceOptions QuietOptions()
{
    DeviceOptions options;
    options.config.repeat = {};
    return options;
}

class DeviceDriver {
public:
    explicit DeviceDriver(DeviceOptions options = QuietOptions()) : device(std::move(options))
    {
        device.Poll(now);
    }

    void Send(std::string_view bytes) { device.Receive(bytes, now); }
    void Speed(int baud) { device.LineSpeed(baud); }

    // Lets time pass in steps of `step`, polling as the host does; returns what was sent.
    std::string Run(std::chrono::milliseconds time, std::chrono::milliseconds step = 1ms)
    {
        std::string out;
        for (auto passed = 0ms; passed < time; passed += step) {
            now += step;
            out += device.Poll(now);
        }
        return out;
    }

    // A command with CR LF, then `time` of listening.
    std::string Command(std::string_view text, std::chrono::milliseconds time = 300ms)
    {
        Send(std::string(text) + "\r\n");
        return Run(time);
    }

    // Stops the output that ran since power-on, then restarts FMS Mode; returns what the device
    // sent in `time` after its "FMS Mode".
    std::string RestartFms(std::chrono::milliseconds time)
    {
        Command("#CFG", 1000ms);
        const std::string out = Command("#FMS", time);
        return out.starts_with("FMS Mode\r\n") ? out.substr(10) : "no FMS Mode: " + out;
    }

    OrvexDevice device;
    Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
};

}  // namespace tv::sim::test
