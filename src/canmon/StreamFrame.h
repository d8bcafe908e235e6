#pragma once
// Stream frames of LOG mode: length byte, identifier bytes, data, additive checksum.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tv {

// Identifier of service frames (status reports from the device, commands to it).
inline constexpr std::uint32_t ServiceFrameId = 0xFFF;
inline constexpr std::string_view ServiceIdentifierText = "00 00 0F FF";
// Largest frame length the decoder accepts.
inline constexpr int MaxStreamFrameLength = 15;
// A byte of 0xA0 or more after the length byte marks an 11-bit frame.
inline constexpr std::uint8_t StandardFrameMark = 0xA0;

// Low 8 bits of the sum of the bytes.
std::uint8_t StreamChecksum(std::string_view bytes);

// Builds one stream frame. An 11-bit frame takes identifiers up to 0xFFF (0xFFF is the service
// identifier), a 29-bit frame up to 0x1FFFFFFF. Throws std::invalid_argument for an identifier out
// of range or a frame longer than MaxStreamFrameLength.
std::string BuildStreamFrame(bool extended, std::uint32_t id, std::string_view data);

// Whether `frame` (at least five bytes, its first byte its length) carries the service identifier
// FFF, in 11 or 29 bits: a frame the device sends about itself, or a command to it.
bool IsServiceStreamFrame(std::string_view frame);

// The texts the monitor shows and captures for one accepted frame.
struct StreamFrameTexts {
    std::string idLen;       // "11" or "29"
    std::string identifier;  // four bytes, "00 00 01 23"
    int dataCount = 0;       // L - 4 or L - 6
    std::string data;        // "AA BB " (each byte followed by a space), empty without data
    std::string raw;         // the whole frame, "06A123AABB2F"
    // The four bytes of `identifier` as one number: equal numbers, equal identifier texts.
    std::uint32_t identifierKey = 0;

    bool IsService() const { return identifierKey == ServiceFrameId; }
};

// Fills `texts` for `frame`, whose first byte is its length and which is at least 5 bytes long
// (the checksum is not examined). The strings keep their storage, so a caller that reuses one
// object does not allocate per frame. A 29-bit frame of five bytes, which is no stream frame,
// would come out with the checksum as its last identifier byte and -1 data bytes.
void DescribeStreamFrame(std::string_view frame, StreamFrameTexts& texts);

// A frame as it was on the bus.
struct CanFrame {
    std::uint32_t id = 0;
    bool extended = false;
    std::uint8_t length = 0;  // 0..8
    std::array<std::uint8_t, 8> bytes{};
    std::span<const std::uint8_t> Data() const { return {bytes.data(), length}; }
};
// The CAN frame a stream frame carries; nullopt for a service frame, for bytes that are no valid
// stream frame, for more than eight data bytes and for an identifier no CAN frame has.
std::optional<CanFrame> CanFrameOfStream(std::string_view frame);
// The same for a frame the decoder accepted and described (its checksum already checked).
std::optional<CanFrame> CanFrameOfTexts(const StreamFrameTexts& texts);

}  // namespace tv
