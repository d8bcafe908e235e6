/*
 * Cuts a byte stream into frames and hands each good one to the handler. Bytes wait in pending_
 * until a frame is complete; a wrong length or checksum costs one byte, and the search starts
 * again at the next.
 */
#include "sim/StreamReceiver.h"

#include "canmon/StreamFrame.h"

namespace tv::sim {

namespace {

constexpr std::size_t MinFrame = 5;

// A first identifier byte below 0xA0 means four identifier bytes, high byte first; otherwise two,
// so A1 23 gives 0x123.
bool Decode(std::string_view frame, ReceivedFrame& out)
{
    const auto first = static_cast<unsigned char>(frame[1]);
    out.bytes = std::string(frame);
    out.extended = first < 0xA0;
    if (out.extended) {
        if (frame.size() < 6)
            return false;
        out.id = 0;
        for (int i = 1; i <= 4; ++i)
            out.id = (out.id << 8) | static_cast<unsigned char>(frame[i]);
        out.data = std::string(frame.substr(5, frame.size() - 6));
    } else {
        out.id = static_cast<std::uint32_t>(first - 0xA0) << 8 |
                 static_cast<unsigned char>(frame[2]);
        out.data = std::string(frame.substr(3, frame.size() - 4));
    }
    return true;
}

}  // namespace

void StreamReceiver::Receive(std::string_view bytes, Clock::time_point now,
                             const FrameHandler& onFrame)
{
    // Old leftovers go first, judged by the former last_; otherwise new bytes would complete a
    // stale frame.
    const bool goOn = Expire(now, onFrame);
    pending_.append(bytes);
    last_ = now;
    if (goOn)
        Scan(onFrame);
}

bool StreamReceiver::Expire(Clock::time_point now, const FrameHandler& onFrame)
{
    while (!pending_.empty() && now - last_ >= StaleAfter) {
        // Dropping one byte may uncover a whole frame behind it, hence the new scan.
        pending_.erase(0, 1);
        if (!Scan(onFrame))
            return false;
    }
    return true;
}

bool StreamReceiver::Scan(const FrameHandler& onFrame)
{
    while (!pending_.empty()) {
        const std::size_t length = static_cast<unsigned char>(pending_[0]);
        if (length < MinFrame || length > static_cast<std::size_t>(MaxStreamFrameLength)) {
            pending_.erase(0, 1);
            continue;
        }
        if (pending_.size() < length)
            return true;  // the rest is still on its way
        const std::string_view frame(pending_.data(), length);
        ReceivedFrame decoded;
        if (StreamChecksum(frame.substr(0, length - 1)) !=
                static_cast<unsigned char>(frame[length - 1]) ||
            !Decode(frame, decoded)) {
            pending_.erase(0, 1);
            continue;
        }
        // Removed before the call, so that pending_ holds only what follows the frame if the
        // handler stops.
        pending_.erase(0, length);
        if (!onFrame(decoded))
            return false;
    }
    return true;
}

}  // namespace tv::sim
