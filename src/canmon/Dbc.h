#pragma once
// The reader of signal database files in the DBC format: messages (BO_), their signals (SG_),
// value tables (VAL_), comments (CM_) and the repetition attribute (BA_ "GenMsgCycleTime").
// Everything else is skipped, each with its line number.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "canmon/SignalDatabase.h"

namespace tv {

struct DbcNote {
    int line = 0;  // 1-based
    std::string text;
};

struct DbcResult {
    bool ok = false;
    std::vector<MessageDefinition> messages;
    // When !ok: the first error, "line 12: ..."; the messages read so far are dropped.
    DbcNote error;
    // What was skipped: unknown keywords, extended multiplexing, signals beyond the frame.
    std::vector<DbcNote> skipped;
};

// Files larger than this are refused before they are read.
inline constexpr std::size_t MaxDbcBytes = 16u << 20;
// A file with more messages or signals than this is refused.
inline constexpr std::size_t MaxDbcMessages = 20000;
inline constexpr std::size_t MaxDbcSignals = 200000;

DbcResult ReadDbc(std::string_view text);

// The signal database of the FMS standard that the program ships (data/fms.dbc, built in).
std::string_view BuiltInFmsDbc();

}  // namespace tv
