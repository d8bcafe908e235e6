/*
 * Converts between CAN frames, their byte form in the stream and the hexadecimal texts shown for
 * them. BuildStreamFrame writes the byte form and CanFrameOfStream reads it back after checking
 * it; DescribeStreamFrame makes the texts without checking the checksum, and CanFrameOfTexts turns
 * those texts into a frame again. The readers tell the two identifier widths apart by the second
 * byte, which works because a 29-bit identifier's top byte is at most 0x1F, well below
 * StandardFrameMark.
 */
#include "canmon/StreamFrame.h"

#include <stdexcept>

#include "canmon/HexText.h"

namespace tv {

std::uint8_t StreamChecksum(std::string_view bytes)
{
    // 06 A1 23 AA BB adds up to 0x22F, so the checksum is 0x2F.
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

std::string BuildStreamFrame(bool extended, std::uint32_t id, std::string_view data)
{
    // The header includes the length byte, and the length counts itself and the checksum: an
    // 11-bit frame with two data bytes is 3 + 2 + 1 = 6 long.
    const std::size_t header = extended ? 5 : 3;
    const std::size_t length = header + data.size() + 1;
    if (length > static_cast<std::size_t>(MaxStreamFrameLength))
        throw std::invalid_argument("stream frame too long");
    // The 11-bit limit is what fits beside the mark: four high bits turn 0xA0 into 0xA0 to 0xAF.
    if (extended ? id > 0x1FFFFFFFu : id > 0xFFFu)
        throw std::invalid_argument("identifier out of range");

    std::string frame;
    frame.reserve(length);
    frame.push_back(static_cast<char>(length));
    if (extended) {
        frame.push_back(static_cast<char>((id >> 24) & 0xFF));
        frame.push_back(static_cast<char>((id >> 16) & 0xFF));
        frame.push_back(static_cast<char>((id >> 8) & 0xFF));
        frame.push_back(static_cast<char>(id & 0xFF));
    } else {
        // Identifier 0x123 is written as A1 23.
        frame.push_back(static_cast<char>(StandardFrameMark + (id >> 8)));
        frame.push_back(static_cast<char>(id & 0xFF));
    }
    frame.append(data);
    // Must come last, as it sums everything already in the frame, the length byte included.
    frame.push_back(static_cast<char>(StreamChecksum(frame)));
    return frame;
}

bool IsServiceStreamFrame(std::string_view frame)
{
    // The 29-bit comparison below reads up to byte 4.
    if (frame.size() < 5)
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
    // The identifier key DescribeStreamFrame gives, without its texts.
    if (byte(1) >= StandardFrameMark)
        return byte(1) - StandardFrameMark == 0x0F && byte(2) == 0xFF;
    return byte(1) == 0x00 && byte(2) == 0x00 && byte(3) == 0x0F && byte(4) == 0xFF;
}

void DescribeStreamFrame(std::string_view frame, StreamFrameTexts& texts)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
    const std::size_t length = frame.size();
    const bool standard = byte(1) >= StandardFrameMark;

    // Both widths are brought to four bytes, so A1 23 becomes 00 00 01 23 and the loop below
    // serves either.
    std::uint8_t id[4];
    if (standard) {
        id[0] = 0;
        id[1] = 0;
        id[2] = static_cast<std::uint8_t>(byte(1) - StandardFrameMark);
        id[3] = byte(2);
    } else {
        for (int i = 0; i < 4; ++i)
            id[i] = byte(1 + i);
    }
    const std::size_t dataStart = standard ? 3 : 5;

    texts.idLen = standard ? "11" : "29";
    texts.identifierKey = 0;
    // Four digit pairs and three spaces between them; byte i starts at i * 3.
    texts.identifier.resize(11);
    for (int i = 0; i < 4; ++i) {
        texts.identifierKey = (texts.identifierKey << 8) | id[i];
        PutHexByte(&texts.identifier[i * 3], id[i]);
        if (i < 3)
            texts.identifier[i * 3 + 2] = ' ';
    }

    // Computed as signed because the count can be -1; the clamp below keeps that from turning into
    // an enormous size.
    texts.dataCount = static_cast<int>(length) - static_cast<int>(dataStart) - 1;
    const std::size_t dataBytes =
        texts.dataCount > 0 ? static_cast<std::size_t>(texts.dataCount) : 0;
    texts.data.resize(dataBytes * 3);
    for (std::size_t i = 0; i < dataBytes; ++i) {
        PutHexByte(&texts.data[i * 3], byte(dataStart + i));
        texts.data[i * 3 + 2] = ' ';
    }

    texts.raw.resize(length * 2);
    for (std::size_t i = 0; i < length; ++i)
        PutHexByte(&texts.raw[i * 2], byte(i));
}

std::optional<CanFrame> CanFrameOfStream(std::string_view frame)
{
    // The size test comes first because the others read the first and last byte. The checksum
    // covers all bytes but itself.
    if (frame.size() < 5 || static_cast<std::uint8_t>(frame[0]) != frame.size() ||
        static_cast<std::uint8_t>(frame.back()) != StreamChecksum(frame.substr(0, frame.size() - 1)))
        return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(frame[i]); };
    CanFrame can;
    can.extended = byte(1) < StandardFrameMark;
    std::size_t dataStart = 3;
    if (can.extended) {
        can.id = std::uint32_t{byte(1)} << 24 | std::uint32_t{byte(2)} << 16 |
                 std::uint32_t{byte(3)} << 8 | byte(4);
        dataStart = 5;
    } else {
        can.id = std::uint32_t(byte(1) - StandardFrameMark) << 8 | byte(2);
    }
    // Stops a five-byte 29-bit frame, for which the unsigned subtraction below would wrap around.
    if (frame.size() < dataStart + 1)
        return std::nullopt;
    const std::size_t count = frame.size() - dataStart - 1;
    // The count is checked before the copy because a stream frame may hold more data than `bytes`:
    // up to eleven bytes with an 11-bit identifier. The two identifier bytes can also exceed 11
    // bits: A8 00 is 0x800 and is refused.
    if (can.id == ServiceFrameId || count > can.bytes.size() ||
        can.id > (can.extended ? 0x1FFFFFFFu : 0x7FFu))
        return std::nullopt;
    can.length = static_cast<std::uint8_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        can.bytes[i] = byte(dataStart + i);
    return can;
}

std::optional<CanFrame> CanFrameOfTexts(const StreamFrameTexts& texts)
{
    CanFrame can;
    can.extended = texts.idLen == "29";
    can.id = texts.identifierKey;
    // A negative count is ruled out before the cast to an unsigned size. The last test ensures
    // three characters for each byte the loop will read.
    if (can.id == ServiceFrameId || texts.dataCount < 0 ||
        texts.dataCount > static_cast<int>(can.bytes.size()) ||
        can.id > (can.extended ? 0x1FFFFFFFu : 0x7FFu) ||
        texts.data.size() < static_cast<std::size_t>(texts.dataCount) * 3)
        return std::nullopt;
    can.length = static_cast<std::uint8_t>(texts.dataCount);
    // Each byte is two digits and a space, so in "AA BB " the second byte is read from positions 3
    // and 4.
    for (int i = 0; i < texts.dataCount; ++i)
        can.bytes[i] = static_cast<std::uint8_t>(HexDigitValue(texts.data[i * 3]) << 4 |
                                                 HexDigitValue(texts.data[i * 3 + 1]));
    return can;
}

}  // namespace tv
