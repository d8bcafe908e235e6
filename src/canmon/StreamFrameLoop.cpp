#include "canmon/StreamFrameLoop.h"

#include <algorithm>
#include <cstdint>

namespace tv {

namespace {

constexpr std::size_t MinStreamFrameLength = 5;

bool IsCandidateLength(std::size_t length)
{
    return length >= MinStreamFrameLength &&
           length <= static_cast<std::size_t>(MaxStreamFrameLength);
}

// Whether a whole stream frame starts at `from` or after it. Only candidates near the buffer's end
// wait for bytes, so this looks at 15 positions at most.
bool HoldsWholeFrame(std::string_view buffer, std::size_t from)
{
    for (std::size_t pos = from; pos < buffer.size(); ++pos) {
        const std::size_t length = static_cast<std::uint8_t>(buffer[pos]);
        if (IsCandidateLength(length) && buffer.size() - pos >= length &&
            IsStreamFrame(buffer.substr(pos, length)))
            return true;
    }
    return false;
}

}  // namespace

bool IsStreamFrame(std::string_view frame)
{
    const std::size_t length = frame.size();
    if (!IsCandidateLength(length) || static_cast<std::uint8_t>(frame[0]) != length)
        return false;
    if (length == MinStreamFrameLength && static_cast<std::uint8_t>(frame[1]) < StandardFrameMark)
        return false;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < length; ++i)
        sum += static_cast<std::uint8_t>(frame[i]);
    return static_cast<std::uint8_t>(sum) == static_cast<std::uint8_t>(frame[length - 1]);
}

FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink,
                                StreamFrameLoopState& state)
{
    // Bytes before `pos` are consumed; they are erased once, when the loop returns, instead of
    // moving the rest of the buffer for every byte.
    std::size_t pos = 0;
    const auto finish = [&](FrameLoopEnd end) {
        buffer.erase(0, pos);
        return end;
    };

    StreamFrameTexts texts;
    while (pos < buffer.size()) {
        const std::size_t length = static_cast<std::uint8_t>(buffer[pos]);
        if (IsCandidateLength(length)) {
            if (buffer.size() - pos < length) {
                if (state.aligned || !HoldsWholeFrame(buffer, pos + 1))
                    break;
            } else {
                const std::string_view frame(buffer.data() + pos, length);
                if (IsStreamFrame(frame)) {
                    DescribeStreamFrame(frame, texts);
                    sink.AcceptFrame(texts);
                    pos += length;
                    state.aligned = true;
                    continue;
                }
            }
        }
        ++pos;
        state.aligned = false;
        sink.DropByte();
        if (!sink.ProcessMessages())
            return finish(FrameLoopEnd::Stopped);
    }
    return finish(FrameLoopEnd::NeedMoreBytes);
}

FrameLoopEnd RunStreamFrameLoop(std::string& buffer, StreamFrameSink& sink)
{
    StreamFrameLoopState state;
    return RunStreamFrameLoop(buffer, sink, state);
}

}  // namespace tv
