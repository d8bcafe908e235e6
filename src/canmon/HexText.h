#pragma once
// Upper-case hexadecimal text of bytes and back, independent of the locale.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

inline constexpr char UpperHexDigits[] = "0123456789ABCDEF";

// The two digits of every byte, so that a byte is written with one two-byte copy.
inline constexpr std::array<std::array<char, 2>, 256> UpperHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {UpperHexDigits[i >> 4], UpperHexDigits[i & 0x0F]};
    return pairs;
}();

// Writes the two digits of `value` at `out`.
inline void PutHexByte(char* out, std::uint8_t value)
{
    std::memcpy(out, UpperHexPairs[value].data(), 2);
}

inline void AppendHexByte(std::string& text, std::uint8_t value)
{
    char digits[2];
    PutHexByte(digits, value);
    text.append(digits, 2);
}

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte written as the two digits at the start of `pair`, when both are hexadecimal digits.
std::optional<std::uint8_t> HexPairValue(std::string_view pair);

// A non-empty text of hexadecimal digits only, as a number; values beyond 64 bits saturate at
// UINT64_MAX. Empty for any other text.
std::optional<std::uint64_t> ParseHexNumber(std::string_view text);

}  // namespace tv
