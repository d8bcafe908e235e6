#pragma once
// The device's transmitter: bytes leave at the pace of the UART rate (ten bits a byte), so the
// program sees a dump arrive over time at 2400 baud and LOG traffic never outruns the line.
#include <string>
#include <string_view>

#include "sim/SerialDevice.h"

namespace tv::sim {

class OutputLine {
public:
    void SetRate(int baud) { rate_ = baud > 0 ? baud : 115200; }
    int Rate() const { return rate_; }
    // Queues bytes to send; a queue that would pass MaxQueued drops the newest.
    void Write(std::string_view bytes, Clock::time_point now);
    // The bytes the line has finished sending by `now`.
    std::string Release(Clock::time_point now);
    void Clear()
    {
        queue_.clear();
        freeAt_ = {};
    }
    std::size_t Queued() const { return queue_.size(); }

    static constexpr std::size_t MaxQueued = 256 * 1024;

private:
    std::string queue_;
    int rate_ = 115200;
    Clock::time_point freeAt_{};  // when the line finishes what it has sent
};

}  // namespace tv::sim
