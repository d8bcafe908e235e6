/*
 * Converts between the lines of a capture file and candump log lines, in both directions, and
 * keeps no state between calls. On the way out, CaptureTextToCandump cuts the text into lines,
 * CaptureLineToCandump gets time and frame bytes from each, and FormatCandumpLine writes them. On
 * the way in, ParseCandumpLine splits off time and interface, and ParseCanFrame rebuilds a stream
 * frame with its length byte and checksum. Input that does not fit is reported through the
 * result's kind or an empty value, so callers must look at that before they use the frame or line.
 */
#include "canmon/CandumpLog.h"

#include "canmon/CanLines.h"
#include "canmon/HexText.h"
#include "canmon/PlayLine.h"
#include "canmon/StreamFrame.h"

namespace tv {

namespace {

constexpr std::int64_t MicrosPerSecond = 1'000'000;
constexpr std::int64_t MicrosPerDay = 86'400 * MicrosPerSecond;
// Days from 30 December 1899 to 1 January 1970.
constexpr std::int64_t UnixEpochDay = 25'569;
constexpr std::size_t MaxCanData = 8;

// Empty text counts as blank, so a line that is not blank has at least one character;
// LooksLikeCandumpLog relies on that when it reads line[0].
bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

// `width` is a minimum: 42 at width 6 becomes "000042", while a longer number is written in full.
// Digits come out lowest first and are appended in reverse; 20 places hold the largest 64-bit
// value.
void AppendDecimal(std::string& text, std::uint64_t value, int width)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        text += '0';
    while (n > 0)
        text += digits[--n];
}

// Bits above the requested digits are dropped silently, so the caller must check the range first.
// 0x123 with 3 digits is read at shifts 8, 4 and 0.
void AppendHexDigits(std::string& text, std::uint32_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += UpperHexDigits[(value >> shift) & 0x0F];
}

// Leading decimal digits of `text` (at most 18) as a number; `used` says how many.
std::optional<std::int64_t> TakeDecimal(std::string_view text, std::size_t& used)
{
    std::int64_t value = 0;
    used = 0;
    while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
        // Eighteen nines still fit in 63 bits, so the sum below cannot overflow; a nineteenth
        // digit refuses the whole number instead of cutting it.
        if (used == 18)
            return std::nullopt;
        value = value * 10 + (text[used] - '0');
        ++used;
    }
    if (used == 0)
        return std::nullopt;
    return value;
}

// The fraction may have one to nine digits: "5.25" gives 5,250,000. Digits past the sixth must be
// digits too, but are cut off, not rounded.
std::optional<std::int64_t> ParseCandumpTime(std::string_view stamp)
{
    std::size_t used = 0;
    const auto seconds = TakeDecimal(stamp, used);
    if (!seconds || used >= stamp.size() || stamp[used] != '.')
        return std::nullopt;
    stamp.remove_prefix(used + 1);
    if (stamp.empty() || stamp.size() > 9)
        return std::nullopt;
    std::int64_t micros = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        // A short fraction is filled up with zeros on the right, so ".25" means 250,000
        // microseconds and not 25.
        const char c = i < stamp.size() ? stamp[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        micros = micros * 10 + (c - '0');
    }
    for (std::size_t i = 6; i < stamp.size(); ++i)
        if (stamp[i] < '0' || stamp[i] > '9')
            return std::nullopt;
    // The 1 taken off the limit leaves room for the microseconds added after the multiplication.
    if (*seconds > INT64_MAX / MicrosPerSecond - 1)
        return std::nullopt;
    return *seconds * MicrosPerSecond + micros;
}

// "ID#DATA" with 3 or 8 identifier digits; data as hexadecimal pairs, '.' allowed between bytes.
CandumpLine ParseCanFrame(std::string_view text, std::int64_t micros)
{
    // The kind starts as Bad, so every early return that does not set another one reports a line
    // that is no candump line.
    CandumpLine result;
    const std::size_t hash = text.find('#');
    if (hash != 3 && hash != 8)
        return result;
    const auto id = ParseHexNumber(text.substr(0, hash));
    // The number of digits decides the frame type, not the value: "123" is an 11-bit identifier,
    // "00000123" a 29-bit one.
    const bool extended = hash == 8;
    if (!id || *id > (extended ? 0x1FFFFFFFu : 0x7FFu))
        return result;
    std::string_view data = text.substr(hash + 1);
    result.unixMicros = micros;
    if (!data.empty() && (data[0] == 'R' || data[0] == 'r' || data[0] == '#')) {
        result.kind = CandumpLineKind::NotPlayable;  // remote or FD frame
        return result;
    }
    std::string bytes;
    while (!data.empty()) {
        if (data[0] == '.') {
            data.remove_prefix(1);
            continue;
        }
        const auto value = HexPairValue(data);
        // The size is tested before the byte is added: eight bytes pass, and a ninth makes the
        // line Bad.
        if (!value || bytes.size() == MaxCanData)
            return result;
        bytes.push_back(static_cast<char>(*value));
        data.remove_prefix(2);
    }
    // The decoder refuses an 11-bit frame of four bytes.
    if (!extended && bytes.empty()) {
        // Length byte, two identifier bytes and checksum make only four bytes, below the five that
        // IsValidStreamFrame asks for. A 29-bit frame without data has six and is accepted.
        result.kind = CandumpLineKind::NotPlayable;
        return result;
    }
    // The device's own frame: a report about itself, a command when sent to it.
    if (extended && *id == ServiceFrameId) {
        // Tested after the data has been read, so a service identifier followed by unreadable data
        // is still Bad.
        result.kind = CandumpLineKind::Service;
        return result;
    }
    result.frame = BuildStreamFrame(extended, static_cast<std::uint32_t>(*id), bytes);
    result.kind = CandumpLineKind::Frame;
    return result;
}

}  // namespace

// The size test comes first because the later ones read the first and last byte. The casts matter
// where char is signed: a checksum of 0x80 or more would otherwise compare as negative. The
// checksum covers everything before it, the length byte included.
bool IsValidStreamFrame(std::string_view frame)
{
    if (frame.size() < 5 || frame.size() > static_cast<std::size_t>(MaxStreamFrameLength))
        return false;
    if (static_cast<std::uint8_t>(frame[0]) != frame.size())
        return false;
    return StreamChecksum(frame.substr(0, frame.size() - 1)) ==
           static_cast<std::uint8_t>(frame.back());
}

std::string FormatCandumpLine(std::int64_t unixMicros, std::string_view frame,
                              std::string_view interfaceName)
{
    if (!IsValidStreamFrame(frame))
        return {};
    StreamFrameTexts texts;
    DescribeStreamFrame(frame, texts);
    const bool extended = texts.idLen == "29";
    // An 11-bit mark byte of 0xA8 or more, or a first 29-bit byte of 0x20 or more, carries an
    // identifier no CAN frame has.
    if (texts.IsService() || texts.dataCount < 0 ||
        static_cast<std::size_t>(texts.dataCount) > MaxCanData ||
        texts.identifierKey > (extended ? 0x1FFFFFFFu : 0x7FFu))
        return {};
    // Data follows the length byte and the identifier, which takes four bytes in a 29-bit frame
    // and two in an 11-bit one.
    const std::size_t dataStart = extended ? 5 : 3;
    // Without this a negative time would turn into a huge number in the unsigned casts below.
    if (unixMicros < 0)
        unixMicros = 0;

    std::string line;
    line.reserve(40 + interfaceName.size());
    line += '(';
    AppendDecimal(line, static_cast<std::uint64_t>(unixMicros / MicrosPerSecond), 10);
    line += '.';
    AppendDecimal(line, static_cast<std::uint64_t>(unixMicros % MicrosPerSecond), 6);
    line += ") ";
    line += interfaceName;
    line += ' ';
    AppendHexDigits(line, texts.identifierKey, extended ? 8 : 3);
    line += '#';
    for (std::size_t i = 0; i < static_cast<std::size_t>(texts.dataCount); ++i)
        AppendHexByte(line, static_cast<std::uint8_t>(frame[dataStart + i]));
    return line;
}

std::optional<std::int64_t> CaptureLineMicros(std::string_view line)
{
    if (line.size() < CaptureTimestampWidth - 1)
        return std::nullopt;
    std::int64_t days = 0;
    std::int64_t fraction = 0;
    // The columns are fixed: seven digits of days, a point at index 7, ten decimals. A fraction of
    // 5000000000 is half a day: times 864, divided by 100, it gives 43,200,000,000 microseconds.
    // The 50 rounds to the nearest, so a fraction of 1 becomes 9.
    for (std::size_t i = 0; i < 18; ++i) {
        const char c = line[i];
        if (i == 7) {
            if (c != '.')
                return std::nullopt;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        (i < 7 ? days : fraction) = (i < 7 ? days : fraction) * 10 + (c - '0');
    }
    // Ten decimals of a day: one unit is 8.64 microseconds.
    return days * MicrosPerDay + (fraction * 864 + 50) / 100;
}

CandumpExportLine CaptureLineToCandump(std::string_view captureLine,
                                       std::int64_t utcOffsetSeconds)
{
    CandumpExportLine result;
    const auto micros = CaptureLineMicros(captureLine);
    const PlayLine play = ParsePlayLine(captureLine);
    if (!micros || play.kind != PlayLineKind::Frame || !IsValidStreamFrame(play.bytes))
        return result;
    StreamFrameTexts texts;
    DescribeStreamFrame(play.bytes, texts);
    // Service frames must be picked out here: FormatCandumpLine returns an empty line for them as
    // well, and they would be counted as lines that are no frame.
    if (texts.IsService()) {
        result.result = CandumpExport::Service;
        return result;
    }
    // Moves the day count to 1970 and local time to UTC. A stamp of 25569.5 with an offset of 3600
    // s gives 43,200 - 3,600 = 39,600 s.
    const std::int64_t unixMicros =
        *micros - UnixEpochDay * MicrosPerDay - utcOffsetSeconds * MicrosPerSecond;
    result.line = FormatCandumpLine(unixMicros, play.bytes);
    if (!result.line.empty())
        result.result = CandumpExport::Written;
    return result;
}

// Lines are added to `out`, which is not cleared first. One offset serves the whole text, and a
// last line without LF is converted like the others.
CandumpExportCounts CaptureTextToCandump(std::string_view captureText,
                                         std::int64_t utcOffsetSeconds, std::string& out)
{
    CandumpExportCounts counts;
    while (!captureText.empty()) {
        const std::size_t end = captureText.find('\n');
        const std::string_view line = captureText.substr(0, end);
        // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed and
        // the loop would not end.
        captureText.remove_prefix(end == std::string_view::npos ? captureText.size() : end + 1);
        if (IsBlank(line))
            continue;
        const CandumpExportLine converted = CaptureLineToCandump(line, utcOffsetSeconds);
        switch (converted.result) {
        case CandumpExport::Written:
            out += converted.line;
            out += '\n';
            ++counts.written;
            break;
        case CandumpExport::Service:
            ++counts.service;
            break;
        case CandumpExport::NotAFrame:
            ++counts.notFrames;
            break;
        }
    }
    return counts;
}

std::string CandumpExportSummary(const CandumpExportCounts& counts, std::string_view savedTo)
{
    // Only exactly 1 takes the singular, so an empty export reads "0 frames saved to".
    const auto count = [](std::int64_t n, std::string_view one, std::string_view many) {
        return std::to_string(n) + std::string(n == 1 ? one : many);
    };
    std::string text = count(counts.written, " frame saved to\r\n", " frames saved to\r\n");
    text += savedTo;
    text += "\r\n";
    text += count(counts.service, " service frame and ", " service frames and ");
    text += count(counts.notFrames, " line that is no CAN frame were left out.",
                  " lines that are no CAN frame were left out.");
    return text;
}

CandumpLine ParseCandumpLine(std::string_view line)
{
    // A CR left here could end up in the frame token, which stops only at a space or tab, and
    // spoil its data.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    CandumpLine result;
    if (IsBlank(line)) {
        result.kind = CandumpLineKind::Blank;
        return result;
    }
    if (line.empty() || line[0] != '(')
        return result;
    const std::size_t close = line.find(')');
    if (close == std::string_view::npos)
        return result;
    const auto micros = ParseCandumpTime(line.substr(1, close - 1));
    if (!micros)
        return result;
    // From here the two helpers eat `rest` from the front. "(5.25) can0 123#11" leaves " can0
    // 123#11", then the tokens "can0" and "123#11".
    std::string_view rest = line.substr(close + 1);
    // " interface frame [flags]"
    const auto skipSpaces = [&rest] {
        const std::size_t n = rest.find_first_not_of(" \t");
        rest.remove_prefix(n == std::string_view::npos ? rest.size() : n);
    };
    const auto token = [&rest] {
        const std::size_t n = rest.find_first_of(" \t");
        const std::string_view t = rest.substr(0, n);
        rest.remove_prefix(t.size());
        return t;
    };
    if (rest.empty() || (rest[0] != ' ' && rest[0] != '\t'))
        return result;
    skipSpaces();
    // The interface name must be there but is not kept, so frames of several interfaces come back
    // alike.
    if (token().empty())
        return result;
    skipSpaces();
    const std::string_view frame = token();
    if (frame.empty())
        return result;
    return ParseCanFrame(frame, *micros);
}

// The first line that is not blank decides alone, and "(" must be its very first character: a
// space before it gives false. Text with nothing but blank lines gives false too.
bool LooksLikeCandumpLog(std::string_view head)
{
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        if (!IsBlank(line))
            return line[0] == '(';
        if (end == std::string_view::npos)
            break;
        head.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace tv
