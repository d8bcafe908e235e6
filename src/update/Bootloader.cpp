/*
 * Turns the bytes of the bootloader's greeting into a log line and a hardware generation, and
 * takes a reply of any length, even an empty one.
 */
#include "update/Bootloader.h"

#include <algorithm>
#include <cstdint>

#include "canmon/HexText.h"

namespace tv {

BootloaderGreeting ReadBootloaderGreeting(std::string_view reply)
{
    BootloaderGreeting greeting;
    greeting.logMessage = "DEVICE version is : ";
    const std::size_t shown = std::min<std::size_t>(reply.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            greeting.logMessage += ' ';
        AppendHexByte(greeting.logMessage, static_cast<std::uint8_t>(reply[i]));
    }
    // A second byte of 0x5A gives generation 5. Without the cast a byte from 0x80 up could be
    // negative and shift to a negative number.
    if (reply.size() >= 2)
        greeting.generation = static_cast<std::uint8_t>(reply[1]) >> 4;
    return greeting;
}

}  // namespace tv
