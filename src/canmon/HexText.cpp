/*
 * Reads hexadecimal text through HexDigitValue; one character that is no digit voids the result.
 */
#include "canmon/HexText.h"

#include <limits>

namespace tv {

std::optional<std::uint8_t> HexPairValue(std::string_view pair)
{
    if (pair.size() < 2)
        return std::nullopt;
    const int high = HexDigitValue(pair[0]);
    const int low = HexDigitValue(pair[1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(high * 16 + low);
}

std::optional<std::uint64_t> ParseHexNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // Tested before the shift, which would push out the top digit. A saturated value stays at
        // max, while the remaining digits are still checked.
        value = value > (max >> 4) ? max : (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace tv
