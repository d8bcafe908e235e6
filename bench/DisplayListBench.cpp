// The display list's step per frame: find the identifier's line and replace or append it.
#include <benchmark/benchmark.h>

#include <vector>

#include "canmon/CanDisplayList.h"
#include "canmon/StreamFrame.h"

namespace tv::bench {
namespace {

// Times ShowFrame on a list that has already been shown every frame once, so the timed calls
// measure repeats of known identifiers and not the first filling.
void BM_DisplayList_ShowFrame(benchmark::State& state)
{
    const auto identifiers = static_cast<std::uint32_t>(state.range(0));
    std::vector<StreamFrameTexts> frames(identifiers);
    const std::string data = "\x01\x02\x03\x04\x05\x06\x07\x08";
    // The step of 7 keeps the identifiers distinct: i = 2 gives 0x18FE000E, and even i = 4999
    // stays within 29 bits.
    for (std::uint32_t i = 0; i < identifiers; ++i)
        DescribeStreamFrame(BuildStreamFrame(true, 0x18FE0000u + i * 7, data), frames[i]);
    const LocalDateTime time{2024, 12, 14, 10, 11, 12, 345};
    CanDisplayList list;
    for (const StreamFrameTexts& frame : frames)
        list.ShowFrame(time, frame);

    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.ShowFrame(time, frames[next]));
        // a stride through the identifiers, as frames of many identifiers interleave
        next = (next + 97) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
// 97 shares no factor with 10, 500 or 5000, so the stride reaches every frame before repeating;
// with 10 it goes 0, 7, 4, 1 and so on. A multiple of 97 would revisit only some.
BENCHMARK(BM_DisplayList_ShowFrame)->Arg(10)->Arg(500)->Arg(5000);

void BM_DisplayList_FindDisplayLine(benchmark::State& state)
{
    const auto identifiers = static_cast<std::uint32_t>(state.range(0));
    std::vector<StreamFrameTexts> frames(identifiers);
    CanDisplayList list;
    const LocalDateTime time{2024, 12, 14, 10, 11, 12, 345};
    for (std::uint32_t i = 0; i < identifiers; ++i) {
        DescribeStreamFrame(BuildStreamFrame(true, 0x18FE0000u + i * 7, "\x01\x02"), frames[i]);
        list.ShowFrame(time, frames[i]);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // Only identifiers shown during the setup are looked up, so the cost of searching for an
        // unknown one is not measured.
        benchmark::DoNotOptimize(list.FindDisplayLine(frames[next].identifier));
        next = (next + 97) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayList_FindDisplayLine)->Arg(10)->Arg(500)->Arg(5000);

}  // namespace
}  // namespace tv::bench
