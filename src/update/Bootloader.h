#pragma once
// What the bootloader's greeting tells about the device.
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The single byte that greets the bootloader.
inline constexpr char BootloaderGreetingByte = static_cast<char>(0xC1);

struct BootloaderGreeting {
    // "DEVICE version is : " and the first four bytes of the reply as upper-case hexadecimal
    // pairs separated by one blank; a shorter reply shows the bytes it has.
    std::string logMessage;
    // The hardware generation 0..15: the high four bits of the second byte. Empty when the reply
    // has no second byte: the generation is then unknown and no image can be chosen.
    std::optional<int> generation;
};

BootloaderGreeting ReadBootloaderGreeting(std::string_view reply);

}  // namespace tv
