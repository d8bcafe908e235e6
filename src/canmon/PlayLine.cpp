/*
 * Sorts one line of a play file into a frame, nothing, or something to skip. Both formats end up
 * as the same PlayFileLine: capture lines by way of ParsePlayLine and IsValidStreamFrame, candump
 * lines by way of ParseCandumpLine. The format is found by trial, as the one whose reader gets a
 * frame out of a line.
 */
#include "canmon/PlayLine.h"

#include "canmon/CandumpLog.h"
#include "canmon/CanLines.h"
#include "canmon/HexText.h"

namespace tv {

PlayLine ParsePlayLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    PlayLine result;
    if (line.size() <= CaptureTimestampWidth)
        return result;
    const std::string_view hex = line.substr(CaptureTimestampWidth);
    // A single digit left at the end is ignored: "0A1" gives one pair.
    const std::size_t pairs = hex.size() / 2;
    if (pairs == 0)
        return result;
    result.bytes.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto value = HexPairValue(hex.substr(i * 2, 2));
        if (!value) {
            // One bad pair voids the line, so no half-read frame gets out.
            result.bytes.clear();
            result.kind = PlayLineKind::NotHex;
            return result;
        }
        result.bytes.push_back(static_cast<char>(*value));
    }
    result.kind = PlayLineKind::Frame;
    return result;
}

PlayFileLine ReadPlayFileLine(PlayFormat format, std::string_view line)
{
    PlayFileLine result;
    if (format == PlayFormat::Candump) {
        CandumpLine parsed = ParseCandumpLine(line);
        switch (parsed.kind) {
        case CandumpLineKind::Frame:
            result.kind = PlayFileLineKind::Frame;
            result.frame = std::move(parsed.frame);
            result.micros = parsed.unixMicros;
            break;
        case CandumpLineKind::Blank:
            break;
        case CandumpLineKind::NotPlayable:
        case CandumpLineKind::Bad:
            result.kind = PlayFileLineKind::Skipped;
            break;
        }
        return result;
    }
    PlayLine play = ParsePlayLine(line);
    if (play.kind == PlayLineKind::Nothing)
        return result;
    if (play.kind == PlayLineKind::NotHex || !IsValidStreamFrame(play.bytes)) {
        result.kind = PlayFileLineKind::Skipped;
        return result;
    }
    result.kind = PlayFileLineKind::Frame;
    result.frame = std::move(play.bytes);
    result.micros = CaptureLineMicros(line);
    return result;
}

std::optional<PlayFormat> PlayFormatOfLine(std::string_view line)
{
    // The order matters: a line that reads as a frame in both formats counts as Capture.
    for (const PlayFormat format : {PlayFormat::Capture, PlayFormat::Candump})
        if (ReadPlayFileLine(format, line).kind == PlayFileLineKind::Frame)
            return format;
    return std::nullopt;
}

std::optional<PlayFormat> DetectPlayFormat(std::string_view text)
{
    while (!text.empty()) {
        // Without a further '\n' end is npos and substr takes all the rest, so an unfinished last
        // line is tried too.
        const std::size_t end = text.find('\n');
        if (const auto format = PlayFormatOfLine(text.substr(0, end)))
            return format;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return std::nullopt;
}

PlayFileLine ReadPlayFileLine(std::optional<PlayFormat>& format, std::string_view line)
{
    // Until a line yields a frame the format stays empty and each new line is tried again;
    // afterwards the caller's format is fixed.
    if (!format)
        format = PlayFormatOfLine(line);
    if (format)
        return ReadPlayFileLine(*format, line);
    // Blank in both formats alike.
    PlayFileLine result;
    result.kind = ReadPlayFileLine(PlayFormat::Candump, line).kind;
    return result;
}

}  // namespace tv
