#include "canmon/CanDisplayList.h"

#include "canmon/HexText.h"

namespace tv {

// Every line after the header is made by AppendDisplayLine. In such a line two spaces, an
// identifier text of the decoder's form and two spaces occur only around its own identifier
// column: the timestamp and IdLen hold no hexadecimal pair after two spaces, the count column is
// followed by three spaces and the data text separates its pairs by single spaces. So the first
// line containing the key of a well-formed identifier is the line of that identifier, and a map
// from identifier to line answers exactly what a scan would. The notice of a full list has no
// hexadecimal pair after two spaces either.

CanDisplayList::CanDisplayList()
{
    Clear();
}

void CanDisplayList::Clear()
{
    lines_.assign(1, std::string(CanListHeader));
    lineOfIdentifier_.clear();
}

std::optional<std::uint32_t> IdentifierKeyOfText(std::string_view text)
{
    if (text.size() != 11)
        return std::nullopt;
    const auto isDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = i * 3;
        if (!isDigit(text[at]) || !isDigit(text[at + 1]) || (i < 3 && text[at + 2] != ' '))
            return std::nullopt;
        key = (key << 8) | static_cast<std::uint32_t>(HexDigitValue(text[at]) * 16 +
                                                      HexDigitValue(text[at + 1]));
    }
    return key;
}

int CanDisplayList::FindDisplayLine(std::string_view identifierText) const
{
    if (const auto key = IdentifierKeyOfText(identifierText)) {
        const auto found = lineOfIdentifier_.find(*key);
        return found == lineOfIdentifier_.end() ? 0 : found->second;
    }
    std::string needle = "  ";
    needle += identifierText;
    needle += "  ";
    for (std::size_t i = 1; i < lines_.size(); ++i) {
        if (lines_[i].find(needle) != std::string::npos)
            return static_cast<int>(i);
    }
    return 0;
}

CanDisplayList::Placement CanDisplayList::ShowFrame(const LocalDateTime& time,
                                                    const StreamFrameTexts& frame)
{
    DaysSince18991230(time);  // a bad time throws before any line changes
    const auto found = lineOfIdentifier_.find(frame.identifierKey);
    if (found != lineOfIdentifier_.end()) {
        std::string& line = lines_[static_cast<std::size_t>(found->second)];
        line.clear();
        AppendDisplayLine(line, time, frame);
        return Placement::Replaced;
    }
    if (frame.IsService())
        return Placement::Service;
    if (lineOfIdentifier_.size() >= MaxIdentifiers) {
        if (lines_.size() == MaxIdentifiers + 1)
            lines_.emplace_back(FullNotice);
        return Placement::NotListed;
    }
    std::string line;
    AppendDisplayLine(line, time, frame);
    lines_.push_back(std::move(line));
    lineOfIdentifier_.emplace(frame.identifierKey, static_cast<int>(lines_.size() - 1));
    return Placement::Appended;
}

}  // namespace tv
