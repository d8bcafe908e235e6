/*
 * Writes one decoded CAN frame as a plain text line or as a JSON object. Both forms start with the
 * time and identifier, then walk the decoded signals in order and skip those the frame does not
 * hold. The Append functions add to the caller's string without clearing it; UnixSecondsText and
 * DecodedFrameText wrap them for a fresh string. Nothing is kept between calls.
 */
#include "canmon/DecodeLines.h"

#include <charconv>

#include "canmon/CanSignals.h"

namespace tv {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte at once, so `text` must not be empty.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms and those above 0xF4 lie beyond Unicode,
    // so they fall through to 0, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no valid UTF-8.
    if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUnicodeEscape(std::string& out, unsigned code)
{
    out += "\\u00";
    out += HexDigits[code >> 4 & 0xF];
    out += HexDigits[code & 0xF];
}

}  // namespace

std::string UnixSecondsText(std::int64_t unixMicros)
{
    std::string text;
    AppendUnixSecondsText(text, unixMicros);
    return text;
}

void AppendUnixSecondsText(std::string& out, std::int64_t unixMicros)
{
    // The sign is written apart from the digits, so -1 gives "-0.000001" although its whole
    // seconds are 0. Negating as unsigned also works for the smallest 64-bit value, whose positive
    // form does not fit in the signed type.
    const bool negative = unixMicros < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(unixMicros)
                                             : static_cast<std::uint64_t>(unixMicros);
    char text[40];
    char* end = text;
    if (negative)
        *end++ = '-';
    // At most a sign, 13 digits, a point and 6 decimals are written, 21 characters in all, so the
    // result of to_chars needs no check for lack of room.
    end = std::to_chars(end, text + sizeof text, magnitude / 1000000).ptr;
    *end++ = '.';
    // Six digits, leading zeros kept.
    std::uint64_t fraction = magnitude % 1000000;
    // Filled from the last place backwards: a fraction of 42 becomes "000042".
    for (int i = 5; i >= 0; --i, fraction /= 10)
        end[i] = static_cast<char>('0' + fraction % 10);
    end += 6;
    out.append(text, end);
}

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        if (c >= 0x80) {
            // A valid sequence is copied whole and skips the one-byte step at the end of the loop.
            if (const std::size_t length = Utf8SequenceLength(text)) {
                out.append(text.substr(0, length));
                text.remove_prefix(length);
                continue;
            }
            // Latin-1: the byte is its own code point.
            out += static_cast<char>(0xC0 | c >> 6);
            // The two output bytes carry the top two and the low six bits: 0xE9 becomes C3 A9.
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            // JSON does not allow raw control characters below 0x20 inside a string; 0x7F is
            // escaped along with them.
            AppendUnicodeEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
        text.remove_prefix(1);
    }
    out += '"';
}

std::string DecodedFrameText(std::int64_t unixMicros, const CanFrame& frame,
                             const DecodedMessage& decoded)
{
    std::string line;
    AppendDecodedFrameText(line, unixMicros, frame, decoded);
    return line;
}

void AppendDecodedFrameText(std::string& line, std::int64_t unixMicros, const CanFrame& frame,
                            const DecodedMessage& decoded)
{
    AppendUnixSecondsText(line, unixMicros);
    line += ' ';
    AppendCanIdentifierText(line, frame.id, frame.extended);
    // Without a message there are no names to show, so the raw bytes are written and the signals
    // are not looked at.
    if (!decoded.message) {
        line += " (unknown)";
        for (std::uint8_t byte : frame.Data()) {
            line += ' ';
            line += HexDigits[byte >> 4];
            line += HexDigits[byte & 0xF];
        }
        return;
    }
    line += ' ';
    line += decoded.message->name;
    // The separator changes only once a signal has been written, so skipped signals leave no stray
    // "; ".
    const char* separator = " ";
    for (const DecodedSignal& signal : decoded.signals) {
        if (signal.state == SignalState::Absent)
            continue;
        line += separator;
        separator = "; ";
        line += signal.signal->name;
        line += '=';
        AppendSignalValueText(line, signal);
    }
}

std::string DecodedFrameJson(std::int64_t unixMicros, const CanFrame& frame,
                             const DecodedMessage& decoded)
{
    std::string line = "{\"time\": ";
    line += UnixSecondsText(unixMicros);
    line += ", \"id\": \"";
    line += CanIdentifierText(frame.id, frame.extended);
    // Each text begins with the quote that closes the identifier string opened above.
    line += frame.extended ? "\", \"extended\": true" : "\", \"extended\": false";
    line += ", \"message\": ";
    if (decoded.message)
        AppendJsonString(line, decoded.message->name);
    else
        line += "null";
    // The array is written for an unknown frame too, as an empty one, so a reader finds the same
    // keys in every object.
    line += ", \"signals\": [";
    const char* separator = "";
    if (decoded.message) {
        for (const DecodedSignal& signal : decoded.signals) {
            if (signal.state == SignalState::Absent)
                continue;
            line += separator;
            separator = ", ";
            line += "{\"name\": ";
            AppendJsonString(line, signal.signal->name);
            line += ", \"value\": ";
            const std::string number = SignalNumberText(signal);
            // An empty number text would leave the key without a value and break the JSON, so null
            // takes its place.
            line += number.empty() ? "null" : number;
            line += ", \"unit\": ";
            AppendJsonString(line, signal.signal->unit);
            // The "state" key appears only for these two states; a signal with an ordinary value
            // has none.
            if (signal.state == SignalState::NotAvailable)
                line += ", \"state\": \"not available\"";
            else if (signal.state == SignalState::Error)
                line += ", \"state\": \"error\"";
            if (signal.valueName) {
                line += ", \"text\": ";
                AppendJsonString(line, *signal.valueName);
            }
            line += '}';
        }
    }
    line += "]}";
    return line;
}

}  // namespace tv
