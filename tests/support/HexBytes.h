#pragma once
// Bytes written as hexadecimal pairs, "06 A1 23" (blanks between pairs optional), for core tests.
#include <stdexcept>
#include <string>
#include <string_view>

#include "canmon/HexText.h"

namespace tv::testing {

inline std::string Bytes(std::string_view hex)
{
    const auto digit = [](char c) -> int {
        const int value = HexDigitValue(c);
        if (value < 0)
            throw std::invalid_argument("not a hex digit");
        return value;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<char>(digit(hex[i]) * 16 + digit(hex.at(i + 1))));
        i += 2;
    }
    return bytes;
}

}  // namespace tv::testing
