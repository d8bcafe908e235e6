// Throughput of the decoder's frame loop. The serial line brings at most 11.5 kB/s; the loop
// should manage at least 200 MB/s on clean traffic so that it never is what the user waits for.
#include <benchmark/benchmark.h>

#include "BenchStreams.h"
#include "canmon/CanDisplayList.h"
#include "canmon/CanLines.h"
#include "canmon/StreamFrameLoop.h"

namespace tv::bench {
namespace {

// A tick reads at most this many bytes.
constexpr std::size_t ReadSize = 32000;
constexpr std::size_t StreamSize = 4 * 1024 * 1024;

class CountingSink : public StreamFrameSink {
public:
    std::int64_t frames = 0;
    std::int64_t messages = 0;
    std::size_t textBytes = 0;

    void AcceptFrame(const StreamFrameTexts& frame) override
    {
        ++frames;
        textBytes += frame.raw.size();
    }
    bool ProcessMessages() override
    {
        ++messages;
        return true;
    }
};

// Feeds the stream tick by tick, the way the decoder receives it.
template <typename Sink>
void DecodeInTicks(benchmark::State& state, const std::string& stream, Sink& sink)
{
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        for (std::size_t at = 0; at < stream.size(); at += ReadSize) {
            buffer.append(stream, at, ReadSize);
            RunStreamFrameLoop(buffer, sink);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

void BM_FrameLoop_CleanTraffic(benchmark::State& state)
{
    const std::string stream = CanTraffic(StreamSize, 500, 0.0);
    CountingSink sink;
    DecodeInTicks(state, stream, sink);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(sink.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameLoop_CleanTraffic)->Unit(benchmark::kMillisecond);

void BM_FrameLoop_OnePercentCorrupted(benchmark::State& state)
{
    const std::string stream = CanTraffic(StreamSize, 500, 1.0);
    CountingSink sink;
    DecodeInTicks(state, stream, sink);
}
BENCHMARK(BM_FrameLoop_OnePercentCorrupted)->Unit(benchmark::kMillisecond);

void BM_FrameLoop_RandomBytes(benchmark::State& state)
{
    const std::string stream = RandomBytes(StreamSize);
    CountingSink sink;
    DecodeInTicks(state, stream, sink);
}
BENCHMARK(BM_FrameLoop_RandomBytes)->Unit(benchmark::kMillisecond);

void BM_FrameLoop_GarbageWithoutLengthBytes(benchmark::State& state)
{
    const std::string stream = GarbageWithoutLengthBytes(StreamSize);
    CountingSink sink;
    DecodeInTicks(state, stream, sink);
}
BENCHMARK(BM_FrameLoop_GarbageWithoutLengthBytes)->Unit(benchmark::kMillisecond);

// Everything a tick does per frame besides the GUI: count, capture line, display list.
class TickSink : public StreamFrameSink {
public:
    const LocalDateTime time{2024, 12, 14, 10, 11, 12, 345};
    std::int64_t counter = 0;
    std::vector<std::string> captureLines;
    CanDisplayList list;
    std::string pendingServicePayload;

    void AcceptFrame(const StreamFrameTexts& frame) override
    {
        ++counter;
        captureLines.push_back(FormatCaptureLine(time, frame.raw));
        if (list.ShowFrame(time, frame) == CanDisplayList::Placement::Service)
            pendingServicePayload = frame.data;
    }
};

void BM_DecoderTick_CountCaptureAndList(benchmark::State& state)
{
    const std::string stream = CanTraffic(StreamSize, 500, 1.0);
    TickSink sink;
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        for (std::size_t at = 0; at < stream.size(); at += ReadSize) {
            buffer.append(stream, at, ReadSize);
            RunStreamFrameLoop(buffer, sink);
            // a refresh tick writes the queued capture lines out
            sink.captureLines.clear();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecoderTick_CountCaptureAndList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tv::bench
