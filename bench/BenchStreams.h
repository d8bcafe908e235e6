#pragma once
// Byte streams the benchmarks decode.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "canmon/StreamFrame.h"

namespace tv::bench {

// Frames of `identifiers` CAN identifiers with eight data bytes each, half of the identifiers
// 29-bit and half 11-bit, in random order; then `corruptPercent` of the bytes overwritten.
inline std::string CanTraffic(std::size_t bytes, int identifiers, double corruptPercent,
                              std::uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::string stream;
    stream.reserve(bytes + 16);
    while (stream.size() < bytes) {
        const int n = static_cast<int>(random() % static_cast<unsigned>(identifiers));
        const bool extended = n % 2 == 0;
        const std::uint32_t id = extended ? 0x18FE0000u + static_cast<std::uint32_t>(n)
                                          : static_cast<std::uint32_t>(n % 0x7FF);
        std::string data(8, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        stream += BuildStreamFrame(extended, id, data);
    }
    const auto corrupted = static_cast<std::size_t>(static_cast<double>(stream.size()) *
                                                    corruptPercent / 100.0);
    for (std::size_t i = 0; i < corrupted; ++i)
        stream[random() % stream.size()] = static_cast<char>(random());
    return stream;
}

// Uniformly random bytes, as from a wrong line rate.
inline std::string RandomBytes(std::size_t bytes, std::uint32_t seed = 2)
{
    std::mt19937 random(seed);
    std::string stream(bytes, '\0');
    for (char& c : stream)
        c = static_cast<char>(random());
    return stream;
}

// Random bytes none of which is 5..15: every byte is dropped one at a time.
inline std::string GarbageWithoutLengthBytes(std::size_t bytes, std::uint32_t seed = 3)
{
    std::string stream = RandomBytes(bytes, seed);
    for (char& c : stream) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 5 && b <= 15)
            c = static_cast<char>(b + 20);
    }
    stream[0] = 0;  // a first byte no frame can have, so the loop starts at once
    return stream;
}

}  // namespace tv::bench
