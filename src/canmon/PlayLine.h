#pragma once
// A line of a capture file read back for playback: the frame bytes after the timestamp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

enum class PlayLineKind {
    Frame,    // `bytes` holds the bytes to write
    Nothing,  // 20 characters or fewer: nothing to write
    NotHex,   // the rest of the line is not pairs of hexadecimal digits: nothing to write
};

struct PlayLine {
    PlayLineKind kind = PlayLineKind::Nothing;
    std::string bytes;
};

// Skips the first CaptureTimestampWidth characters and reads the rest as hexadecimal pairs (either
// case); a single character left over at the end is ignored. `line` comes without its line end; a
// CR left over from a CR LF line end is ignored.
PlayLine ParsePlayLine(std::string_view line);

// The two kinds of play file: the program's own capture file and a candump log.
enum class PlayFormat { Capture, Candump };

enum class PlayFileLineKind {
    Frame,    // `frame` is a stream frame that passes the decoder's rules
    Nothing,  // a line the format leaves empty: too short, or blank
    Skipped,  // not a frame: counted and not written
    Service,  // a frame the device sent about itself (identifier FFF): counted and not written
};
struct PlayFileLine {
    PlayFileLineKind kind = PlayFileLineKind::Nothing;
    std::string frame;
    // When the line was recorded, in microseconds (the capture file counts from 1899, a candump
    // log from 1970: only differences within one file mean anything).
    std::optional<std::int64_t> micros;
};
// A capture line plays its bytes when they form a valid stream frame, which every line the
// program captured does; a candump line plays as the stream frame of its CAN frame.
PlayFileLine ReadPlayFileLine(PlayFormat format, std::string_view line);

// What STOP PLAY says of the lines of a play file that were not sent: those that are no frame
// and the service frames. Empty when there are none.
std::string PlaySkippedText(std::int64_t notFrames, std::int64_t serviceFrames);

// The format in which `line` is a frame; nullopt when it is a frame in neither.
std::optional<PlayFormat> PlayFormatOfLine(std::string_view line);
// The format of the first line of `text` that is a frame: a heading or other text above the frames
// does not decide it. Nullopt when no line is a frame in either format.
std::optional<PlayFormat> DetectPlayFormat(std::string_view text);
// A line of a file read in order, while `format` is what its lines have shown so far: the first
// line that is a frame sets it; before that, a line that is not blank is no frame.
PlayFileLine ReadPlayFileLine(std::optional<PlayFormat>& format, std::string_view line);

}  // namespace tv
