#pragma once
// The newest frame of every CAN identifier, kept as frames arrive and looked at when a view
// refreshes.
#include <cstdint>
#include <map>

#include "canmon/StreamFrame.h"

namespace tv {

// One key per identifier: 11-bit identifiers first, each kind in ascending order.
inline std::uint32_t CanFrameKey(std::uint32_t id, bool extended)
{
    return (extended ? 0x80000000u : 0u) | id;
}

class NewestFrames {
public:
    struct Entry {
        CanFrame frame;
        bool changed = true;  // since the describing side last looked
    };
    // Costs no allocation once the identifier has been seen.
    void Keep(const CanFrame& frame)
    {
        const auto [it, added] = entries_.try_emplace(CanFrameKey(frame.id, frame.extended));
        Entry& entry = it->second;
        if (added || entry.frame.length != frame.length || entry.frame.bytes != frame.bytes) {
            entry.frame = frame;
            entry.changed = true;
        }
    }
    void Clear() { entries_.clear(); }
    void MarkAllChanged()
    {
        for (auto& [key, entry] : entries_)
            entry.changed = true;
    }
    std::map<std::uint32_t, Entry>& Entries() { return entries_; }

private:
    std::map<std::uint32_t, Entry> entries_;
};

}  // namespace tv
