#include "canmon/StreamFrame.h"

#include <stdexcept>

namespace tv {

std::uint8_t StreamChecksum(std::string_view bytes)
{
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

std::string BuildStreamFrame(bool extended, std::uint32_t id, std::string_view data)
{
    const std::size_t header = extended ? 5 : 3;
    const std::size_t length = header + data.size() + 1;
    if (length > static_cast<std::size_t>(MaxStreamFrameLength))
        throw std::invalid_argument("stream frame too long");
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
        frame.push_back(static_cast<char>(0xA0 + (id >> 8)));
        frame.push_back(static_cast<char>(id & 0xFF));
    }
    frame.append(data);
    frame.push_back(static_cast<char>(StreamChecksum(frame)));
    return frame;
}

}  // namespace tv
