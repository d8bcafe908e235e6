// The decoder: the bytes arrive in two reads, the loop's state kept between them; every accepted
// frame goes through the capture line and the display list, which must answer as a literal scan
// of its lines would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "canmon/CanDisplayList.h"
#include "canmon/CanLines.h"
#include "canmon/StreamFrameLoop.h"

namespace {

int LiteralFindDisplayLine(const std::vector<std::string>& lines, const std::string& id)
{
    const std::string key = "  " + id + "  ";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find(key) != std::string::npos)
            return static_cast<int>(i);
    }
    return 0;
}

class CheckingSink : public tv::StreamFrameSink {
public:
    explicit CheckingSink(std::uint8_t stopAt) : stopAt_(stopAt) {}

    void AcceptFrame(const tv::StreamFrameTexts& frame) override
    {
        const std::size_t length = frame.raw.size() / 2;
        FUZZ_CHECK(frame.raw.size() % 2 == 0 && length >= 5 && length <= 15);
        FUZZ_CHECK(frame.idLen == "11" || frame.idLen == "29");
        FUZZ_CHECK(frame.identifier.size() == 11);
        FUZZ_CHECK(frame.dataCount == static_cast<int>(length) - (frame.idLen == "11" ? 4 : 6));
        FUZZ_CHECK(frame.dataCount >= 0);
        frameBytes += length;
        FUZZ_CHECK(frame.data.size() == 3 * static_cast<std::size_t>(std::max(frame.dataCount, 0)));
        FUZZ_CHECK(frame.IsService() == (frame.identifier == tv::ServiceIdentifierText));

        const tv::LocalDateTime time{2024, 12, 14, 10, 11, 12, 345};
        const std::string capture = tv::FormatCaptureLine(time, frame.raw);
        FUZZ_CHECK(capture.size() == tv::CaptureTimestampWidth + frame.raw.size());

        const int literal = LiteralFindDisplayLine(list.Lines(), frame.identifier);
        FUZZ_CHECK(list.FindDisplayLine(frame.identifier) == literal);
        const auto placement = list.ShowFrame(time, frame);
        FUZZ_CHECK((placement == tv::CanDisplayList::Placement::Replaced) == (literal >= 1));
        FUZZ_CHECK((placement == tv::CanDisplayList::Placement::Service) ==
                   (literal == 0 && frame.IsService()));
    }

    void DropByte() override { ++dropped; }
    bool ProcessMessages() override
    {
        ++messages;
        FUZZ_CHECK(messages == dropped);
        return messages != stopAt_;
    }

    tv::CanDisplayList list;
    int messages = 0;
    int dropped = 0;
    std::size_t frameBytes = 0;

private:
    int stopAt_;
};

void RunTick(std::string& buffer, CheckingSink& sink, tv::StreamFrameLoopState& state)
{
    const std::size_t before = buffer.size();
    const std::size_t frameBytes = sink.frameBytes;
    const int dropped = sink.dropped;
    const tv::FrameLoopEnd end = tv::RunStreamFrameLoop(buffer, sink, state);
    // every byte consumed went out in a frame or was dropped
    FUZZ_CHECK(before - buffer.size() ==
               sink.frameBytes - frameBytes + static_cast<std::size_t>(sink.dropped - dropped));
    // what waits for the next tick is the first part of one candidate frame
    if (end == tv::FrameLoopEnd::NeedMoreBytes && !buffer.empty()) {
        const auto length = static_cast<std::uint8_t>(buffer[0]);
        FUZZ_CHECK(length >= 5 && length <= 15 && buffer.size() < length);
        // ... and, unless it follows a frame, no whole frame waits behind it
        if (!state.aligned) {
            for (std::size_t pos = 1; pos < buffer.size(); ++pos) {
                const auto candidate = static_cast<std::uint8_t>(buffer[pos]);
                FUZZ_CHECK(buffer.size() - pos < candidate ||
                           !tv::IsStreamFrame(std::string_view(buffer).substr(pos, candidate)));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // First byte: where the bytes are split into two reads; second: the message processing that
    // stops the loop (0: never).
    const std::size_t split = data[0] % (size - 1);
    CheckingSink sink(data[1]);
    const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);

    std::string buffer = stream.substr(0, split);
    tv::StreamFrameLoopState state;
    RunTick(buffer, sink, state);
    buffer += stream.substr(split);
    RunTick(buffer, sink, state);
    const auto& lines = sink.list.Lines();
    for (std::size_t i = 1; i < lines.size(); ++i)
        FUZZ_CHECK(lines[i] == tv::CanDisplayList::FullNotice ||
                   sink.list.FindDisplayLine(lines[i].substr(31, 11)) == static_cast<int>(i));
    return 0;
}
