#pragma once
// The Linux CAN tools' log format, one frame a line: "(1436509052.249713) can0 18FEF100#0102".
// Identifiers are 3 hexadecimal digits for 11-bit frames and 8 for 29-bit frames; the time is
// seconds and microseconds since 1 January 1970, UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

inline constexpr std::string_view CandumpInterface = "can0";

// A stream frame that passes the decoder's rules: its length byte is its size, 5..15, and its
// checksum matches.
bool IsValidStreamFrame(std::string_view frame);

// The candump line (without a line end) of one stream frame. Empty for a service frame, for
// bytes that are no valid stream frame, for a frame of more than eight data bytes and for an
// identifier above 0x7FF (11-bit) or 0x1FFFFFFF (29-bit), none of which is a CAN frame on the bus. Times before 1970 are written as 0.
std::string FormatCandumpLine(std::int64_t unixMicros, std::string_view frame,
                              std::string_view interfaceName = CandumpInterface);

// Microseconds since 30 December 1899, local time, of a capture line's timestamp; nullopt when the
// line does not start with "0000000.0000000000".
std::optional<std::int64_t> CaptureLineMicros(std::string_view line);

// A capture line converted; `utcOffsetSeconds` is the local time's offset from UTC when the line
// was captured (local = UTC + offset).
enum class CandumpExport {
    Written,      // `line` holds the candump line
    Service,      // a service frame: left out
    NotAFrame,    // no capture line, or not a valid stream frame, or no CAN frame: left out
};
struct CandumpExportLine {
    CandumpExport result = CandumpExport::NotAFrame;
    std::string line;
};
CandumpExportLine CaptureLineToCandump(std::string_view captureLine,
                                       std::int64_t utcOffsetSeconds);

// A whole capture file converted, each line ended by LF as the Linux tools write it.
struct CandumpExportCounts {
    std::int64_t written = 0;
    std::int64_t service = 0;
    std::int64_t notFrames = 0;  // blank lines are not counted
};
CandumpExportCounts CaptureTextToCandump(std::string_view captureText,
                                         std::int64_t utcOffsetSeconds, std::string& out);
// The box after an export: what was saved to `savedTo` and what was left out.
std::string CandumpExportSummary(const CandumpExportCounts& counts, std::string_view savedTo);

// One line of a candump log read back as a stream frame.
enum class CandumpLineKind {
    Frame,        // `frame` holds the stream frame, `unixMicros` its time
    Blank,        // empty or white space only
    NotPlayable,  // a CAN frame the device cannot take: remote, FD, 11-bit without data
    Service,      // the service identifier (29-bit FFF): a frame the device sent about itself
    Bad,          // no candump line
};
struct CandumpLine {
    CandumpLineKind kind = CandumpLineKind::Bad;
    std::string frame;
    std::int64_t unixMicros = 0;
};
// `line` comes without its LF; a CR left over is ignored, as is anything after the frame and a
// space (flags of newer tools).
CandumpLine ParseCandumpLine(std::string_view line);

// A play file is a candump log when its first line that is not blank starts with "(".
bool LooksLikeCandumpLog(std::string_view head);

}  // namespace tv
