#pragma once
// Takes the stream frames the program writes in LOG mode apart: length byte, identifier, data,
// checksum. Bytes that do not form a frame are dropped one at a time until one does.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/SerialDevice.h"

namespace tv::sim {

struct ReceivedFrame {
    std::string bytes;  // the whole frame, length byte and checksum included
    bool extended = false;
    std::uint32_t id = 0;
    std::string data;
};

// Sees every complete frame with a good checksum; returns false to stop taking frames apart (the
// bytes after that frame stay for TakePending).
using FrameHandler = std::function<bool(const ReceivedFrame&)>;

class StreamReceiver {
public:
    // Feeds bytes.
    void Receive(std::string_view bytes, Clock::time_point now,
                 const FrameHandler& onFrame);
    // A frame left unfinished this long is given up, one byte at a time; false when the handler
    // stopped.
    bool Expire(Clock::time_point now, const FrameHandler& onFrame);
    void Clear() { pending_.clear(); }
    // The bytes not yet taken apart, handed over (for example to the command reader).
    std::string TakePending() { return std::exchange(pending_, {}); }

    static constexpr auto StaleAfter = std::chrono::milliseconds(50);

private:
    bool Scan(const FrameHandler& onFrame);

    std::string pending_;
    Clock::time_point last_{};
};

}  // namespace tv::sim
