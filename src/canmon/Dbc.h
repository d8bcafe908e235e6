#pragma once
// The reader of signal database files in the DBC format: messages (BO_), their signals (SG_),
// value tables (VAL_), comments (CM_) and the repetition attribute (BA_ "GenMsgCycleTime").
// Everything else is skipped, each with its line number. Numbers are read the same in every locale.
//
// What cannot be decoded right is left out with a note rather than decoded wrongly: a signal
// reaching beyond its message (or beyond the 8 bytes of a CAN frame), of length 0 or above 64 bits,
// holding a floating-point number (SIG_VALTYPE_), and the multiplexed signals of a message with
// extended multiplexing (SG_MUL_VAL_, a signal both multiplexed and multiplexor like "m3M", or
// several multiplexors).
//
// Source addresses: a 29-bit message names its source address (`sourceAddressNamed`) exactly when
// the same file holds another 29-bit message of the same parameter group number; then each of them
// matches only frames from its own address. Alone in its file, a message matches its parameter
// group from any address. A second message of the same parameter group and source address is left
// out with a note.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "canmon/SignalDatabase.h"

namespace tv {

struct DbcNote {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string text;  // as shown to the user, with its line: "line 12: ..."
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
