/*
 * Formats doubles and parses unsigned, decimal and hexadecimal texts. The parsers check every
 * character themselves, so a blank, a plus sign or trailing text makes them return false. The two
 * integer parsers write `value` only on success.
 */
#include "sim/Numbers.h"

#include <charconv>
#include <cmath>

namespace tv::sim {

std::string Fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A text longer than the buffer makes to_chars report an error, and the result is then an
    // empty string.
    std::string out(text, result.ec == std::errc() ? result.ptr : text);
    // Catches values rounded to zero: -0.04 with one decimal gives "-0.0" and loses its sign,
    // while "-0.1" keeps it.
    if (out.starts_with('-') && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);  // no "-0.0"
    return out;
}

bool ParseUnsigned(std::string_view text, std::uint32_t max, std::uint32_t& value)
{
    // Ten digits reach at most 9,999,999,999, which fits `v`, so comparing with `max` can wait
    // until after the loop.
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > max)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool ParseDecimal(std::string_view text, double& value)
{
    std::size_t i = text.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // Counting digits turns away "-" and ".", while "5." and ".5" pass.
    if (digits == 0 || text.size() > 32)
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value);
}

bool ParseHex(std::string_view text, int digits, std::uint32_t& value)
{
    if (static_cast<int>(text.size()) != digits || digits > 8)
        return false;
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

}  // namespace tv::sim
