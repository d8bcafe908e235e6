#include "canmon/StreamFrameLoop.h"

#include <algorithm>
#include <cstdint>

namespace tv {

namespace {

// Length bytes at which a resynchronisation stops.
bool IsResyncLength(std::size_t length)
{
    return length >= 5 && length <= 13;
}

bool ChecksumMatches(const char* frame, std::size_t length)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < length; ++i)
        sum += static_cast<std::uint8_t>(frame[i]);
    return static_cast<std::uint8_t>(sum) == static_cast<std::uint8_t>(frame[length - 1]);
}

}  // namespace

FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink)
{
    // Bytes before `pos` are consumed; they are erased once, when the loop returns, instead of
    // moving the rest of the buffer for every byte.
    std::size_t pos = 0;
    const auto finish = [&](FrameLoopEnd end) {
        buffer.erase(0, std::min(pos, buffer.size()));
        return end;
    };
    if (buffer.empty())
        return FrameLoopEnd::NeedMoreBytes;

    StreamFrameTexts texts;
    std::size_t length = static_cast<std::uint8_t>(buffer[0]);
    while (buffer.size() - pos >= length) {
        const char* frame = buffer.data() + pos;
        if (length <= 4 || !ChecksumMatches(frame, length)) {
            do {
                ++pos;
                if (pos < buffer.size())
                    length = static_cast<std::uint8_t>(buffer[pos]);
                if (!sink.ProcessMessages())
                    return finish(FrameLoopEnd::Stopped);
                pos = std::min(pos, buffer.size());
            } while (pos < buffer.size() && !IsResyncLength(length));
            // The candidate found is dropped without a look at its checksum.
            pos += std::min(length, buffer.size() - pos);
        } else {
            if (length > static_cast<std::size_t>(MaxStreamFrameLength)) {
                ++pos;
                return finish(FrameLoopEnd::LongFrame);
            }
            DescribeStreamFrame(std::string_view(frame, length), texts);
            sink.AcceptFrame(texts);
            pos += length;
        }
        if (pos >= buffer.size())
            break;
        length = static_cast<std::uint8_t>(buffer[pos]);
    }
    return finish(FrameLoopEnd::NeedMoreBytes);
}

}  // namespace tv
