#include "canmon/PlayLine.h"

#include "canmon/CandumpLog.h"
#include "canmon/CanLines.h"
#include "canmon/HexText.h"
#include "canmon/StreamFrame.h"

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
        case CandumpLineKind::Service:
            result.kind = PlayFileLineKind::Service;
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
    // The bus report the capture recorded, as a candump line would be: the device's, not the
    // bus's, and never sent back to it.
    if (IsServiceStreamFrame(play.bytes)) {
        result.kind = PlayFileLineKind::Service;
        return result;
    }
    result.kind = PlayFileLineKind::Frame;
    result.frame = std::move(play.bytes);
    result.micros = CaptureLineMicros(line);
    return result;
}

std::string PlaySkippedText(std::int64_t notFrames, std::int64_t serviceFrames)
{
    std::string text;
    if (notFrames > 0) {
        text = std::to_string(notFrames) +
               (notFrames == 1 ? " line of the play file is not a CAN frame and was not sent."
                               : " lines of the play file are not CAN frames and were not sent.");
    }
    if (serviceFrames > 0) {
        if (!text.empty())
            text += "\r\n";
        text += std::to_string(serviceFrames) +
                (serviceFrames == 1 ? " service frame of the play file was not sent: the device "
                                      "sent it about itself."
                                    : " service frames of the play file were not sent: the device "
                                      "sent them about itself.");
    }
    return text;
}

std::optional<PlayFormat> PlayFormatOfLine(std::string_view line)
{
    // A service frame is a frame of its format too: a capture's first line is its bus report.
    for (const PlayFormat format : {PlayFormat::Capture, PlayFormat::Candump}) {
        const PlayFileLineKind kind = ReadPlayFileLine(format, line).kind;
        if (kind == PlayFileLineKind::Frame || kind == PlayFileLineKind::Service)
            return format;
    }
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
