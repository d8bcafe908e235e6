#pragma once
// The signals on the bus by name: the newest frame of an identifier described by the signal
// databases, and the list of the database files the user loaded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "canmon/SignalDatabase.h"
#include "canmon/NewestFrames.h"

namespace tv {

// The identifier as the Linux CAN tools write it: three digits for 11-bit, eight for 29-bit.
std::string CanIdentifierText(std::uint32_t id, bool extended);
void AppendCanIdentifierText(std::string& out, std::uint32_t id, bool extended);

struct SignalText {
    std::string name;
    std::string value;  // SignalValueText
};
struct MessageText {
    std::string title;  // "EEC1 (0CF00400)"
    std::vector<SignalText> values;  // in the message's order; those the frame does not hold left out
};
// `scratch` and `out` keep their storage between calls. False, with `out` emptied, when no message
// of `database` matches the frame.
bool DescribeFrame(const SignalDatabase& database, const CanFrame& frame, DecodedMessage& scratch,
                   MessageText& out);

// The file beside the settings file that lists the signal database files the user loaded, one
// path (UTF-8) a line.
inline constexpr std::string_view SignalDatabaseListName = "SignalDatabases.txt";
// The paths of the list, in their order, blank lines and repeats left out.
std::vector<std::string> ParseDatabaseList(std::string_view text);
std::string FormatDatabaseList(const std::vector<std::string>& paths);

}  // namespace tv
