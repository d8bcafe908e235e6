#pragma once
// Stream frames of LOG mode: length byte, identifier bytes, data, additive checksum.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// Identifier of service frames (status reports from the device, commands to it).
inline constexpr std::uint32_t ServiceFrameId = 0xFFF;
// Largest frame length the decoder accepts.
inline constexpr int MaxStreamFrameLength = 15;

// Low 8 bits of the sum of the bytes.
std::uint8_t StreamChecksum(std::string_view bytes);

// Builds one stream frame. An 11-bit frame takes identifiers up to 0xFFF (0xFFF is the service
// identifier), a 29-bit frame up to 0x1FFFFFFF. Throws std::invalid_argument for an identifier out
// of range or a frame longer than MaxStreamFrameLength.
std::string BuildStreamFrame(bool extended, std::uint32_t id, std::string_view data);

}  // namespace tv
