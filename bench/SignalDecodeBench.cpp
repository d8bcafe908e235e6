// Decoding CAN frames by the built-in FMS database. A busy truck bus carries a few thousand
// frames a second; the decoder should manage at least 1,000,000 so that decoding a long log file
// or a saturated line is never what the user waits for.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"
#include "canmon/StreamFrame.h"

namespace tv::bench {
namespace {

constexpr std::size_t TrafficFrames = 100'000;

// The FMS messages as a bus sends them: each in proportion to its repetition rate, from one of a
// few senders at its usual priority or another; between them a quarter of frames no database
// knows (other 29-bit groups, and 11-bit frames).
std::vector<CanFrame> FmsTraffic(const std::vector<MessageDefinition>& messages)
{
    std::vector<std::uint32_t> ids;
    for (const MessageDefinition& m : messages) {
        const int perSecond = 1000 / (m.cycleTimeMs > 0 ? m.cycleTimeMs : 1000);
        for (int i = 0; i < std::max(perSecond, 1); ++i)
            ids.push_back(m.id);
    }
    std::mt19937 random(7);
    std::vector<CanFrame> frames(TrafficFrames);
    for (CanFrame& f : frames) {
        const auto pick = random() % 100;
        f.length = 8;
        for (auto& b : f.bytes)
            b = static_cast<std::uint8_t>(random());
        if (pick < 75 && !ids.empty()) {
            f.extended = true;
            const std::uint32_t senders[] = {0x00, 0x03, 0x17, 0x21, 0xEE};
            const std::uint32_t priority = random() % 2 ? 0x18000000u : 0x0C000000u;
            f.id = (ids[random() % ids.size()] & 0x03FFFF00u) | priority | senders[random() % 5];
        } else if (pick < 90) {
            f.extended = true;
            f.id = 0x18FF0000u | static_cast<std::uint32_t>(random() % 0xFFFF);  // proprietary
        } else {
            f.id = static_cast<std::uint32_t>(random() % 0x800);
        }
    }
    return frames;
}

SignalDatabase FmsDatabase()
{
    const DbcResult fms = ReadDbc(BuiltInFmsDbc());
    SignalDatabase db;
    db.Add(fms.messages);
    return db;
}

void BM_Decode_FmsTraffic(benchmark::State& state)
{
    const SignalDatabase db = FmsDatabase();
    const std::vector<CanFrame> frames = FmsTraffic(db.Messages());
    DecodedMessage out;
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (const CanFrame& f : frames)
            decoded += db.Decode(f.id, f.extended, f.Data(), out);
        benchmark::DoNotOptimize(out.signals.data());
    }
    const auto total = static_cast<double>(state.iterations() * frames.size());
    state.counters["frames/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["known"] = static_cast<double>(decoded) / total;
    state.counters["messages"] = static_cast<double>(db.Size());
}
BENCHMARK(BM_Decode_FmsTraffic)->Unit(benchmark::kMillisecond);

// As a view or a decoded log shows them: every signal also written as its text.
void BM_DecodeAndWrite_FmsTraffic(benchmark::State& state)
{
    const SignalDatabase db = FmsDatabase();
    const std::vector<CanFrame> frames = FmsTraffic(db.Messages());
    DecodedMessage out;
    std::size_t characters = 0;
    for (auto _ : state) {
        for (const CanFrame& f : frames) {
            if (!db.Decode(f.id, f.extended, f.Data(), out))
                continue;
            for (const DecodedSignal& d : out.signals)
                characters += SignalValueText(d).size();
        }
    }
    benchmark::DoNotOptimize(characters);
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * frames.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeAndWrite_FmsTraffic)->Unit(benchmark::kMillisecond);

void BM_ReadDbc_BuiltInFms(benchmark::State& state)
{
    for (auto _ : state) {
        const DbcResult fms = ReadDbc(BuiltInFmsDbc());
        benchmark::DoNotOptimize(fms.messages.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BuiltInFmsDbc().size()));
}
BENCHMARK(BM_ReadDbc_BuiltInFms)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tv::bench
