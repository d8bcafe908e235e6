#pragma once
// CanDisplayLines: the header, then one line per CAN identifier in the order identifiers first
// appeared, each showing the newest frame of its identifier.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "canmon/CanLines.h"
#include "canmon/StreamFrame.h"

namespace tv {

class CanDisplayList {
public:
    // A bus (or a wrong line rate) can bring more identifiers than anyone reads: past this many
    // the list says so once, in its last line, and keeps what it has.
    static constexpr std::size_t MaxIdentifiers = 10000;
    static constexpr std::string_view FullNotice =
        "More than 10000 identifiers: identifiers after the first 10000 are not listed.";

    CanDisplayList();

    // Line 0 is CanListHeader.
    const std::vector<std::string>& Lines() const { return lines_; }

    // Index of the first line after the header that contains two spaces, the identifier text and
    // two spaces; 0 when none does. Identifier texts of the decoder's form are answered from an
    // index in constant time; any other text is looked up by scanning the lines.
    int FindDisplayLine(std::string_view identifierText) const;

    enum class Placement {
        Replaced,  // the identifier's line now shows this frame
        Appended,  // a new last line
        Service,   // a service frame with no line of its own: not listed
        NotListed, // a new identifier while the list is full
    };
    // The decoder's list step for one accepted frame. A time out of range throws
    // std::invalid_argument and leaves the list as it was.
    Placement ShowFrame(const LocalDateTime& time, const StreamFrameTexts& frame);

    // Back to the header alone.
    void Clear();

private:
    std::vector<std::string> lines_;
    std::unordered_map<std::uint32_t, int> lineOfIdentifier_;
};

// The identifier key of a text of the form "HH HH HH HH" (upper-case digits), if it has that form.
std::optional<std::uint32_t> IdentifierKeyOfText(std::string_view identifierText);

}  // namespace tv
