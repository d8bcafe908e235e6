// Signal database files: whatever ReadDbc accepts, the decoder reads without going wrong; what it
// refuses, it refuses with a line. A message's signals all lie within a frame of its length, so
// such a frame leaves none of them absent but those another selector chose.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"

namespace {

bool StartsWithLine(const tv::DbcNote& note)
{
    const std::string prefix = "line " + std::to_string(note.line) + ": ";
    return note.line > 0 && note.text.compare(0, prefix.size(), prefix) == 0 &&
           note.text.size() > prefix.size();
}

void CheckMessage(const tv::MessageDefinition& m)
{
    FUZZ_CHECK(m.id <= (m.extended ? 0x1FFFFFFFu : 0x7FFu));
    FUZZ_CHECK(m.length >= 0 && m.length <= 64);
    int multiplexors = 0;
    bool multiplexed = false;
    for (const tv::SignalDefinition& s : m.signals) {
        FUZZ_CHECK(s.length >= 1 && s.length <= 64);
        FUZZ_CHECK(s.startBit >= 0 && s.startBit < 8 * std::min(m.length, 8));
        FUZZ_CHECK(std::isfinite(s.factor) && std::isfinite(s.offset));
        FUZZ_CHECK(std::is_sorted(s.valueNames.begin(), s.valueNames.end(),
                                  [](const auto& a, const auto& b) { return a.raw < b.raw; }));
        multiplexors += s.multiplex == tv::SignalDefinition::Multiplex::Multiplexor;
        multiplexed |= s.multiplex == tv::SignalDefinition::Multiplex::Multiplexed;
    }
    // Extended multiplexing is left out, never guessed at.
    FUZZ_CHECK(multiplexors <= 1 || !multiplexed);
}

// A frame of the message's own length (at most 8 bytes) holds every signal the selector chose.
void CheckDecoding(const tv::SignalDatabase& db, const tv::MessageDefinition& m, std::uint32_t id,
                   std::string_view bytes)
{
    std::uint8_t data[8] = {};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 8), data);
    const std::size_t full = static_cast<std::size_t>(std::min(m.length, 8));
    tv::DecodedMessage out;
    for (std::size_t size = 0; size <= 8; ++size) {
        FUZZ_CHECK(db.Decode(id, m.extended, std::span<const std::uint8_t>(data, size), out));
        FUZZ_CHECK(out.message == db.Find(id, m.extended));
        FUZZ_CHECK(out.signals.size() == out.message->signals.size());
        const bool ownMessage = out.message->name == m.name;
        for (std::size_t i = 0; i < out.signals.size(); ++i) {
            const tv::DecodedSignal& d = out.signals[i];
            FUZZ_CHECK(d.signal == &out.message->signals[i]);
            const bool chosen = d.signal->multiplex != tv::SignalDefinition::Multiplex::Multiplexed;
            if (ownMessage && size >= full && chosen)
                FUZZ_CHECK(d.state != tv::SignalState::Absent);
            if (d.state == tv::SignalState::Absent)
                FUZZ_CHECK(tv::SignalValueText(d).empty());
            if (d.signal->length < 64)
                FUZZ_CHECK(d.raw >> d.signal->length == 0);
            (void)tv::SignalValueText(d);
            FUZZ_CHECK(d.state == tv::SignalState::Value || tv::SignalNumberText(d).empty());
        }
    }
}

const std::vector<tv::MessageDefinition>& BuiltIn()
{
    static const std::vector<tv::MessageDefinition> messages = [] {
        const tv::DbcResult fms = tv::ReadDbc(tv::BuiltInFmsDbc());
        FUZZ_CHECK(fms.ok && fms.skipped.empty());
        return fms.messages;
    }();
    return messages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tv::DbcResult result = tv::ReadDbc(text);
    if (!result.ok) {
        FUZZ_CHECK(result.messages.empty());
        FUZZ_CHECK(StartsWithLine(result.error));
        return 0;
    }
    FUZZ_CHECK(result.error.text.empty());
    for (const tv::DbcNote& note : result.skipped)
        FUZZ_CHECK(StartsWithLine(note));

    std::set<std::uint64_t> groupsAndSenders;
    std::multiset<std::uint32_t> groups;
    for (const tv::MessageDefinition& m : result.messages) {
        CheckMessage(m);
        if (m.extended) {
            const std::uint32_t pgn = tv::ParameterGroupNumber(m.id);
            const std::uint64_t key = std::uint64_t{pgn} << 8 | tv::SourceAddress(m.id);
            FUZZ_CHECK(groupsAndSenders.insert(key).second);
            groups.insert(pgn);
        }
    }
    for (const tv::MessageDefinition& m : result.messages)
        if (m.extended)
            FUZZ_CHECK(m.sourceAddressNamed == (groups.count(tv::ParameterGroupNumber(m.id)) > 1));

    // The file over the built-in database, as the program loads it; the frames' data is the
    // file's own tail.
    tv::SignalDatabase db;
    db.Add(BuiltIn());
    db.Add(result.messages);
    const std::string_view bytes = text.substr(text.size() - std::min<std::size_t>(text.size(), 8));
    const std::size_t count = std::min<std::size_t>(result.messages.size(), 16);
    for (std::size_t i = 0; i < count; ++i) {
        const tv::MessageDefinition& m = result.messages[i];
        CheckDecoding(db, m, m.id, bytes);
        // Another priority, and for a message that does not name its sender another sender.
        if (m.extended) {
            std::uint32_t other = (m.id ^ 0x04000000u) & 0x1FFFFFFFu;
            if ((m.id >> 16 & 0xFF) < 240)
                other ^= 0xA500;  // a PDU1 message to another destination
            CheckDecoding(db, m, m.sourceAddressNamed ? other : (other ^ 0x5A), bytes);
        }
    }
    return 0;
}
