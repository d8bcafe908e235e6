#pragma once
// Number texts of the device, always with "." whatever the locale of the host process.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::sim {

// Fixed-point text with `decimals` digits after the point ("%.Nf").
std::string Fixed(double value, int decimals);
// Unsigned decimal digits only, at most `max`.
bool ParseUnsigned(std::string_view text, std::uint32_t max, std::uint32_t& value);
// Optional "-", digits, optionally "." and digits; nothing else.
bool ParseDecimal(std::string_view text, double& value);
// Exactly `digits` hexadecimal digits of either case.
bool ParseHex(std::string_view text, int digits, std::uint32_t& value);

}  // namespace tv::sim
