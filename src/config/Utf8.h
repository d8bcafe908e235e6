#pragma once
// Characters of the page's texts, which are UTF-8. A byte that does not start a well-formed
// sequence counts as one character of its own, so nothing here reads past the text.
#include <cstddef>
#include <string_view>

namespace tv {

// Bytes of the character that starts at `pos` (pos < text.size()).
inline std::size_t Utf8CharLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF)
            return 1;
    }
    return length;
}

inline std::size_t Utf8CharCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharLength(text, pos))
        ++count;
    return count;
}

// The first `count` characters of `text` (all of it when it is shorter).
inline std::string_view Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t pos = 0;
    for (; pos < text.size() && count > 0; --count)
        pos += Utf8CharLength(text, pos);
    return text.substr(0, pos);
}

}  // namespace tv
