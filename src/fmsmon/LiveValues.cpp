/*
 * Picks T1 and T2 frames out of the device's output and keeps the latest values of each. Field
 * names and units are read once from the Settings page's hints, and their number decides how many
 * values a frame must have. Feed tries each tag on a line through SplitTFrame, using delimiters
 * that DelimitersFromSettings has turned into raw bytes. The accessors then read what the last
 * accepted frame left, so they give no values before the first one or after Reset.
 */
#include "fmsmon/LiveValues.h"

#include <algorithm>

#include "config/ConfigurationWriter.h"
#include "config/FrameHints.h"
#include "fmsmon/NumberFields.h"

namespace tv {

namespace {

// "%0D" and "%0A" (either case), as the configuration writer leaves CR and LF.
std::string DecodeCommandDelimiter(std::string_view text)
{
    std::string raw;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both following characters must exist, so a "%0" at the very end is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '0') {
            // Setting bit 0x20 turns an upper-case letter into lower case: 'D' (0x44) becomes 'd'
            // (0x64).
            const char c = static_cast<char>(text[i + 2] | 0x20);
            if (c == 'd' || c == 'a') {
                raw += c == 'd' ? '\r' : '\n';
                i += 2;
                continue;
            }
        }
        raw += text[i];
    }
    return raw;
}

std::vector<std::string> HintLines(std::string_view hint)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets an empty hint, or one ending in a line break, yield a last empty line. For
    // "A\r\nB" start goes 0, 3, 6 and the loop stops, since 6 is past the size of 4.
    while (start <= hint.size()) {
        const std::size_t end = std::min(hint.find("\r\n", start), hint.size());
        lines.emplace_back(hint.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

ValueField SplitNameAndUnit(std::string_view text)
{
    // The last " (" opens the unit, so earlier brackets stay in the name. In "Speed (Km/h)", 12
    // characters long, open is 5 and the unit has 12 - 5 - 3 = 4 characters from position 7.
    const std::size_t open = text.rfind(" (");
    if (text.empty() || text.back() != ')' || open == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, open)),
            std::string(text.substr(open + 2, text.size() - open - 3))};
}

}  // namespace

FrameDelimiters DelimitersFromSettings(std::string_view separator, std::string_view prefix,
                                       std::string_view suffix)
{
    FrameDelimiters delimiters;
    // The separator is taken literally; only the prefix and suffix have their tokens converted.
    delimiters.separator = separator.empty() ? std::string(",") : std::string(separator);
    delimiters.prefix = DecodeCommandDelimiter(ConvertDelimiterTokens(prefix));
    delimiters.suffix = DecodeCommandDelimiter(ConvertDelimiterTokens(suffix));
    return delimiters;
}

std::vector<ValueField> FrameValueFields(int k)
{
    std::vector<ValueField> fields;
    bool inside = false;
    for (std::string line : HintLines(FrameHint(k))) {
        if (line.starts_with("[Prefix]")) {
            inside = true;
        } else if (line.starts_with("[Suffix]")) {
            break;
        } else if (inside) {
            // The comma goes first, because SplitNameAndUnit finds a unit only when the text ends
            // in ')'.
            if (!line.empty() && line.back() == ',')
                line.pop_back();
            fields.push_back(SplitNameAndUnit(line));
        }
    }
    return fields;
}

std::optional<std::vector<std::string>> SplitTFrame(std::string_view line, std::string_view tag,
                                                    const FrameDelimiters& delimiters)
{
    // A frame is prefix, tag, separator, values, suffix. Line ends inside the suffix or the prefix
    // split that into the end of one line and the start of the next.
    const std::string joined = delimiters.suffix + delimiters.prefix;
    // With suffix "*\r\n" and prefix "$", joined is "*\r\n$": a line then ends in "*" and the next
    // starts with "$". Without any line break the full prefix and suffix must be on the line.
    const std::size_t firstBreak = joined.find_first_of("\r\n");
    std::string head = delimiters.prefix;
    std::string tail = delimiters.suffix;
    if (firstBreak != std::string::npos) {
        tail = joined.substr(0, firstBreak);
        head = joined.substr(joined.find_last_of("\r\n") + 1);
    }
    const std::string start = head + std::string(tag) + delimiters.separator;
    // An empty separator would keep the loop below from advancing. The size test stops start and
    // tail from overlapping in a short line, which would make the length below wrap.
    if (delimiters.separator.empty() || !line.starts_with(start) || !line.ends_with(tail) ||
        line.size() < start.size() + tail.size())
        return std::nullopt;
    line = line.substr(start.size(), line.size() - start.size() - tail.size());
    std::vector<std::string> values;
    // Empty values are kept, so "50,,7" gives three. At the last value at is npos, and substr cuts
    // the oversized count at the line's end.
    for (std::size_t from = 0;;) {
        const std::size_t at = line.find(delimiters.separator, from);
        values.emplace_back(line.substr(from, at - from));
        if (at == std::string_view::npos)
            break;
        from = at + delimiters.separator.size();
    }
    return values;
}

LiveValues::LiveValues()
{
    // The slot order must match LiveFrame, whose values index this array.
    frames_[0].tag = "T1";
    frames_[0].fields = FrameValueFields(3);
    frames_[1].tag = "T2";
    frames_[1].fields = FrameValueFields(4);
}

bool LiveValues::Feed(std::string_view line, const FrameDelimiters& delimiters)
{
    for (Frame& frame : frames_) {
        auto values = SplitTFrame(line, frame.tag, delimiters);
        if (!values)
            continue;
        // A short frame leaves the previous values in place. Lines that match neither tag are not
        // counted.
        if (values->size() < frame.fields.size()) {
            ++unreadable_;
            return false;
        }
        // Values beyond the named fields are dropped, so Values and Fields have equal lengths
        // after a frame is taken.
        values->resize(frame.fields.size());
        frame.values = std::move(*values);
        ++frame.read;
        return true;
    }
    return false;
}

// Tags and fields stay, as only the constructor fills them.
void LiveValues::Reset()
{
    for (Frame& frame : frames_) {
        frame.values.clear();
        frame.read = 0;
    }
    unreadable_ = 0;
}

const std::vector<ValueField>& LiveValues::Fields(LiveFrame frame) const
{
    return frames_[static_cast<int>(frame)].fields;
}

const std::vector<std::string>& LiveValues::Values(LiveFrame frame) const
{
    return frames_[static_cast<int>(frame)].values;
}

std::uint64_t LiveValues::FramesRead(LiveFrame frame) const
{
    return frames_[static_cast<int>(frame)].read;
}

std::optional<double> LiveValues::T1Number(std::size_t index) const
{
    const std::vector<std::string>& values = frames_[0].values;
    // Covers the time before the first T1 frame, when the list is empty.
    if (index >= values.size())
        return std::nullopt;
    return ParseDecimalText(values[index]);
}

// Relies on T1 carrying the vehicle speed as its first value, and the engine speed as its second.
std::optional<double> LiveValues::Speed() const
{
    return T1Number(0);
}

std::optional<double> LiveValues::EngineSpeed() const
{
    return T1Number(1);
}

}  // namespace tv
