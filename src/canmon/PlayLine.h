#pragma once
// A line of a capture file read back for playback: the frame bytes after the timestamp.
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

}  // namespace tv
