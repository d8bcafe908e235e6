#include "canmon/CanSignals.h"

#include <algorithm>

namespace tv {

std::string CanIdentifierText(std::uint32_t id, bool extended)
{
    std::string text;
    AppendCanIdentifierText(text, id, extended);
    return text;
}

void AppendCanIdentifierText(std::string& out, std::uint32_t id, bool extended)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const std::size_t count = extended ? 8 : 3;
    const std::size_t start = out.size();
    out.resize(start + count);
    for (std::size_t i = count; i-- > 0; id >>= 4)
        out[start + i] = Digits[id & 0xF];
}

bool DescribeFrame(const SignalDatabase& database, const CanFrame& frame, DecodedMessage& scratch,
                   MessageText& out)
{
    if (!database.Decode(frame.id, frame.extended, frame.Data(), scratch)) {
        out.title.clear();
        out.values.clear();
        return false;
    }
    out.title = scratch.message->name;
    out.title += " (";
    out.title += CanIdentifierText(frame.id, frame.extended);
    out.title += ')';
    std::size_t count = 0;
    for (const DecodedSignal& signal : scratch.signals) {
        if (signal.state == SignalState::Absent)
            continue;
        // Entries from the previous call are overwritten first, and the vector grows only when
        // they run out.
        if (count == out.values.size())
            out.values.emplace_back();
        SignalText& text = out.values[count++];
        text.name = signal.signal->name;
        text.value = SignalValueText(signal);
    }
    // Drops entries left over from an earlier message with more signals.
    out.values.resize(count);
    return true;
}

std::vector<std::string> ParseDatabaseList(std::string_view text)
{
    std::vector<std::string> paths;
    while (!text.empty()) {
        // Without a final line break, find gives npos and the line runs to the end of the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        // Repeats are found by exact text, so the first one keeps its place.
        if (std::find(paths.begin(), paths.end(), line) == paths.end())
            paths.emplace_back(line);
    }
    return paths;
}

std::string FormatDatabaseList(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        text += path;
        text += '\n';
    }
    return text;
}

}  // namespace tv
