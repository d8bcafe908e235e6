#pragma once
// What a host needs of a simulated device: it hears bytes, it lets time pass, it sends bytes.
#include <chrono>
#include <string>
#include <string_view>

namespace tv::sim {

using Clock = std::chrono::steady_clock;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // The port's speed as the program set it (0 when the host cannot tell); called before Receive
    // whenever it changed.
    virtual void LineSpeed(int baud) { (void)baud; }
    // Bytes the program wrote.
    virtual void Receive(std::string_view bytes, Clock::time_point now) = 0;
    // Called about every millisecond; returns the bytes the device sends now.
    virtual std::string Poll(Clock::time_point now) = 0;
};

}  // namespace tv::sim
