/*
 * Counts which messages of an FMS database occur among the frames given to it, how often they come
 * and which signals carry values, and writes the outcome as a text report or as CSV. Add decodes
 * each frame and updates the totals and the message's row; the rows stand in the order of the
 * database's messages, and that shared order is how a decoded frame finds its row. Report and Csv
 * work from the rows and decode the stored newest frame again through Newest. Clear sets the
 * counts back but keeps the rows, so counting can start anew.
 */
#include "canmon/FmsCoverage.h"

#include <algorithm>
#include <charconv>

namespace tv {

namespace {

// to_chars ignores the locale, so the decimal separator is always a point. A number too long for
// the buffer gives an empty text.
std::string Fixed(double value, int decimals)
{
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ec == std::errc{} ? result.ptr : text);
}

std::string SecondsText(std::int64_t micros)
{
    return Fixed(static_cast<double>(micros) / 1e6, 3);
}

// Width is counted in bytes. A text that is already wide enough is returned whole, never cut.
std::string Padded(std::string text, std::size_t width, bool right)
{
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// The columns of a table, each as wide as its widest cell, two spaces apart; numbers on the right.
std::string Table(const std::vector<std::vector<std::string>>& rows,
                  const std::vector<bool>& rightAligned, std::string_view indent,
                  std::string_view lineEnd)
{
    // One width per alignment flag, so no row may have more cells than there are flags. Rows may
    // be shorter.
    std::vector<std::size_t> widths(rightAligned.size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line(indent);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                line += "  ";
            // The last column is not padded: no spaces at the line's end.
            line += c + 1 == row.size() && !rightAligned[c]
                        ? row[c]
                        : Padded(row[c], widths[c], rightAligned[c]);
        }
        // Also removes the padding left behind when the last cells of a row are empty.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line;
        text += lineEnd;
    }
    return text;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

}  // namespace

// The mean is taken over the gaps, one fewer than the frames: 11 frames spread over 1000000
// microseconds give 1000 ms / 10 = 100 ms. A single frame has no gap and so no period.
std::optional<double> MessageCoverage::MeanPeriodMs() const
{
    if (frames < 2)
        return std::nullopt;
    return static_cast<double>(lastMicros - firstMicros) / 1000.0 /
           static_cast<double>(frames - 1);
}

// The index is that of the signal in its message and is not checked. Frames with an error state
// count as value frames, so a single one makes this false.
bool MessageCoverage::NeverAvailable(std::size_t signal) const
{
    return signals[signal].notAvailableFrames > 0 && signals[signal].valueFrames == 0;
}

// Cannot be true together with NeverAvailable. Both are false for a signal that has no counted
// frames.
bool MessageCoverage::SometimesNotAvailable(std::size_t signal) const
{
    return signals[signal].notAvailableFrames > 0 && signals[signal].valueFrames > 0;
}

// Makes one row per message in advance, so that messages that never come are listed too. The rows
// keep pointers to the database's messages, so these must stay in place for as long as the rows
// are used.
FmsCoverage::FmsCoverage(const SignalDatabase& fms) : fms_(fms)
{
    std::size_t mostSignals = 0;
    rows_.reserve(fms.Messages().size());
    for (const MessageDefinition& message : fms.Messages()) {
        MessageCoverage row;
        row.message = &message;
        // One counter per signal, at the same index as in the message.
        row.signals.resize(message.signals.size());
        rows_.push_back(std::move(row));
        mostSignals = std::max(mostSignals, message.signals.size());
    }
    // Decoding any frame then fits the storage already there.
    scratch_.signals.reserve(mostSignals);
}

void FmsCoverage::Add(std::int64_t micros, const CanFrame& frame)
{
    // The first frame sets both ends; starting from zero would stretch the span back to 1970.
    if (frames_ == 0) {
        startMicros_ = endMicros_ = micros;
    } else {
        // Minimum and maximum, rather than first and last call, keep the span right when frames
        // arrive out of time order.
        startMicros_ = std::min(startMicros_, micros);
        endMicros_ = std::max(endMicros_, micros);
    }
    ++frames_;
    // Goes up here and in Clear and is never set back, so a changed number tells that the results
    // may have changed.
    ++changes_;
    // Frames of no known message have already been counted in the total and in the time span; here
    // they are added to the others and touch no row.
    if (!fms_.Decode(frame.id, frame.extended, frame.Data(), scratch_)) {
        ++otherFrames_;
        return;
    }
    // The decoded message points into the database's message array, so its distance from the start
    // is the row's index. This breaks if rows_ is ever sorted or filtered.
    MessageCoverage& row =
        rows_[static_cast<std::size_t>(scratch_.message - fms_.Messages().data())];
    if (row.frames == 0) {
        row.firstMicros = row.lastMicros = micros;
    } else {
        row.firstMicros = std::min(row.firstMicros, micros);
        row.lastMicros = std::max(row.lastMicros, micros);
    }
    ++row.frames;
    // Holds the frame added last, whatever its time. It is kept raw and decoded again when it is
    // to be shown.
    row.newest = frame;
    for (std::size_t i = 0; i < scratch_.signals.size(); ++i) {
        switch (scratch_.signals[i].state) {
        case SignalState::NotAvailable: ++row.signals[i].notAvailableFrames; break;
        // An error state still counts as the signal being supplied. An absent signal raises
        // neither counter, so the two may add up to less than the row's frames.
        case SignalState::Value:
        case SignalState::Error: ++row.signals[i].valueFrames; break;
        case SignalState::Absent: break;
        }
    }
}

// The message pointers and the number of signal counters stay, as they depend on the database and
// not on the frames.
void FmsCoverage::Clear()
{
    for (MessageCoverage& row : rows_) {
        row.frames = 0;
        row.firstMicros = row.lastMicros = 0;
        row.newest = CanFrame{};
        std::fill(row.signals.begin(), row.signals.end(), SignalCoverage{});
    }
    frames_ = otherFrames_ = 0;
    startMicros_ = endMicros_ = 0;
    ++changes_;
}

std::size_t FmsCoverage::SeenCount() const
{
    return static_cast<std::size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& row) { return row.frames > 0; }));
}

// Returns as many signals as the message defines, even before its first frame, so callers may use
// one index for the result, the definitions and the row's counters.
DecodedMessage FmsCoverage::Newest(const MessageCoverage& row) const
{
    DecodedMessage decoded;
    if (row.frames > 0)
        fms_.Decode(row.newest.id, row.newest.extended, row.newest.Data(), decoded);
    // Before any frame: the message's signals, none of them held.
    decoded.message = row.message;
    // Without a frame nothing was decoded and the list is empty; it is filled with default entries
    // that at least point to their definitions.
    if (decoded.signals.size() != row.message->signals.size()) {
        decoded.signals.assign(row.message->signals.size(), DecodedSignal{});
        for (std::size_t i = 0; i < decoded.signals.size(); ++i)
            decoded.signals[i].signal = &row.message->signals[i];
    }
    return decoded;
}

std::string FmsCoverage::SummaryLine() const
{
    return std::to_string(SeenCount()) + " of " + std::to_string(rows_.size()) +
           " FMS messages seen";
}

// The count of other frames is part of the total, not in addition to it.
std::string FmsCoverage::FramesLine() const
{
    return std::to_string(frames_) + (frames_ == 1 ? " frame" : " frames") + " in " +
           SecondsText(EndMicros() - StartMicros()) + " s, " + std::to_string(otherFrames_) +
           " of them of no FMS message";
}

// An empty heading is left out together with its line end. The first table lists all messages;
// after it comes a block of values for those that were seen and have signals.
std::string FmsCoverage::Report(std::string_view heading, std::string_view lineEnd) const
{
    std::string text;
    if (!heading.empty()) {
        text += heading;
        text += lineEnd;
    }
    text += SummaryLine();
    text += lineEnd;
    text += FramesLine();
    text += lineEnd;
    text += lineEnd;

    // The headings are an ordinary first row, so they take part in measuring the column widths.
    std::vector<std::vector<std::string>> table = {
        {"Message", "PGN", "Frames", "Period ms", "Standard ms", "Verdict"}};
    for (const MessageCoverage& row : rows_) {
        const auto period = row.MeanPeriodMs();
        table.push_back({row.message->name, CoverageIdentifierText(*row.message),
                         std::to_string(row.frames), period ? CoveragePeriodText(*period) : "-",
                         row.message->cycleTimeMs > 0 ? std::to_string(row.message->cycleTimeMs)
                                                      : "-",
                         CoverageVerdict(row)});
    }
    // One flag per column: the counts and periods are set to the right. A new column needs a flag
    // here, too.
    text += Table(table, {false, false, true, true, true, false}, "", lineEnd);

    for (const MessageCoverage& row : rows_) {
        if (row.frames == 0 || row.message->signals.empty())
            continue;
        text += lineEnd;
        // Times are given relative to the earliest frame of all, not of this message.
        text += row.message->name + " (" + CoverageIdentifierText(*row.message) +
                "), newest frame at " + SecondsText(row.lastMicros - StartMicros()) + " s:";
        text += lineEnd;
        const DecodedMessage newest = Newest(row);
        std::vector<std::vector<std::string>> values;
        for (std::size_t i = 0; i < newest.signals.size(); ++i) {
            std::string value = CoverageSignalText(row, newest.signals[i], i);
            // An empty text stands for a signal the frame does not hold; its line is dropped.
            if (!value.empty())
                values.push_back({row.message->signals[i].name, std::move(value)});
        }
        text += Table(values, {false, false}, "  ", lineEnd);
    }
    return text;
}

// One line per message, seen or not. Unknown times and periods are left empty here, where the
// report shows a dash.
std::string FmsCoverage::Csv() const
{
    constexpr std::string_view lineEnd = "\r\n";
    std::string text =
        "Message,PGN,Frames,First (s),Last (s),Mean period (ms),Standard period (ms),Verdict,"
        "Newest values,Not available in every frame,Not available in some frames";
    text += lineEnd;
    for (const MessageCoverage& row : rows_) {
        const auto period = row.MeanPeriodMs();
        const DecodedMessage newest = Newest(row);
        std::vector<std::string> values, never, sometimes;
        for (std::size_t i = 0; i < newest.signals.size(); ++i) {
            const std::string& name = row.message->signals[i].name;
            // An unseen message has placeholder signals, hence the test for frames. Its counters
            // are zero, so the two lists below stay empty as well.
            if (row.frames > 0 && newest.signals[i].state != SignalState::Absent)
                values.push_back(name + ": " + SignalValueText(newest.signals[i]));
            if (row.NeverAvailable(i))
                never.push_back(name);
            else if (row.SometimesNotAvailable(i))
                sometimes.push_back(name);
        }
        // The order must match the heading line above, field for field.
        const std::vector<std::string> fields = {
            row.message->name,
            CoverageIdentifierText(*row.message),
            std::to_string(row.frames),
            row.frames ? SecondsText(row.firstMicros - StartMicros()) : "",
            row.frames ? SecondsText(row.lastMicros - StartMicros()) : "",
            period ? CoveragePeriodText(*period) : "",
            row.message->cycleTimeMs > 0 ? std::to_string(row.message->cycleTimeMs) : "",
            CoverageVerdict(row),
            Joined(values, "; "),
            Joined(never, "; "),
            Joined(sometimes, "; ")};
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (f)
                text += ',';
            // Quoting is applied to the joined field, so a comma inside a name or value does not
            // start a new column.
            text += CsvField(fields[f]);
        }
        text += lineEnd;
    }
    return text;
}

// The checks run from the least known to the most: no frames, no standard period, one frame, then
// the comparison. The order matters, because the comparison needs both a standard and a measured
// period.
std::string CoverageVerdict(const MessageCoverage& row)
{
    if (row.frames == 0)
        return "not seen";
    const int standard = row.message ? row.message->cycleTimeMs : 0;
    if (standard <= 0)
        return row.frames == 1 ? "seen once" : "seen, the standard gives no repetition";
    if (row.frames == 1)
        return "seen once, too few frames to measure its rate";
    // Two or more frames are certain here, so the period has a value.
    const double period = *row.MeanPeriodMs();
    const std::string standards = "the standard's " + std::to_string(standard) + " ms";
    // Both limits lie the same share away from the standard. A period exactly on a limit still
    // counts as often enough.
    if (period > standard * (1 + CoveragePeriodTolerance))
        return "seen, slower than " + standards;
    if (period < standard * (1 - CoveragePeriodTolerance))
        return "seen, more often than " + standards;
    return "seen, as often as the standard asks";
}

// A 29-bit identifier is shown by its parameter group number, an 11-bit one by the identifier
// itself.
std::string CoverageIdentifierText(const MessageDefinition& message)
{
    const std::uint32_t number =
        message.extended ? ParameterGroupNumber(message.id) : message.id & 0x7FF;
    // A 32-bit number needs at most 8 hexadecimal digits, so the conversion cannot run out of
    // room.
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, number, 16).ptr;
    std::string hex(text, end);
    // to_chars writes small letters; 32 is the distance to the capital in ASCII.
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
    const std::size_t digits = message.extended ? 4 : 3;
    // Only short numbers are filled with zeros: an 11-bit 1F becomes 01F, while a parameter group
    // number of five digits keeps them all.
    return hex.size() < digits ? std::string(digits - hex.size(), '0') + hex : hex;
}

std::string CoveragePeriodText(double ms)
{
    return Fixed(ms, 1);
}

// Adds to the newest value what the counters say about the other frames. `newest` and `signal`
// must refer to the same signal of this row.
std::string CoverageSignalText(const MessageCoverage& row, const DecodedSignal& newest,
                               std::size_t signal)
{
    if (row.frames == 0 || newest.state == SignalState::Absent)
        return {};
    std::string text = SignalValueText(newest);
    if (row.NeverAvailable(signal))
        text += " (in every frame)";
    else if (row.SometimesNotAvailable(signal))
        text += newest.state == SignalState::NotAvailable ? " (in some frames)"
                                                          : " (not available in some frames)";
    return text;
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace tv
