#pragma once
// A plug between the simulated device and its pseudo-terminal, which a test can pull out, silence
// or fill with noise at a chosen moment. Until then it passes everything through unchanged.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "sim/OrvexDevice.h"

namespace tv::test {

// The moment a fault strikes: judged on the device after each thing it hears and each poll, so the
// device never answers what it heard last.
using Moment = std::function<bool(const sim::OrvexDevice&)>;

// What happens to the line once the moment has come.
enum class LineFault { Pulled, Silent, Garbled };

// From the chosen moment on the device sends nothing (pulled, silent) or only noise of the same
// length as its answers (garbled); whoever holds the host closes a pulled adapter's terminal.
class PluggedDevice : public sim::SerialDevice {
public:
    explicit PluggedDevice(sim::OrvexDevice& device) : device(device) {}
    void LineSpeed(int baud) override { device.LineSpeed(baud); }
    void Receive(std::string_view bytes, sim::Clock::time_point now) override
    {
        device.Receive(bytes, now);
        Judge();
    }
    std::string Poll(sim::Clock::time_point now) override
    {
        std::string out = device.Poll(now);
        Judge();
        if (!struck)
            return out;
        if (fault != LineFault::Garbled)
            return {};
        for (char& c : out) {
            noise_ = noise_ * 1103515245u + 12345u;
            c = static_cast<char>(noise_ >> 16);
        }
        return out;
    }

    sim::OrvexDevice& device;
    Moment when;  // both set under the host's lock
    LineFault fault = LineFault::Pulled;
    std::atomic<bool> struck{false};

private:
    void Judge()
    {
        if (!struck && when && when(device))
            struck = true;
    }
    std::uint32_t noise_ = 1;
};

}  // namespace tv::test
