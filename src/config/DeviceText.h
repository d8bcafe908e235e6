#pragma once
// The device's texts in the window's controls. The line is 8-bit and never converted, so a control
// holds each byte as the Latin-1 character of the same value and gives the same bytes back.
#include <QString>
#include <string>
#include <string_view>

namespace tv {

inline QString DeviceText(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A character that Latin-1 cannot hold has no byte: it comes out as 0x80, a control character that
// no editing rule takes, so that a rule refuses it rather than taking it for another character.
// What is written to the device or a file is checked first (CharactersTheDeviceCannotTake).
inline std::string DeviceBytes(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        bytes += c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '\x80';
    return bytes;
}

// The characters of `text` that Latin-1 cannot hold, each once, in their order.
inline QString CharactersTheDeviceCannotTake(const QString& text)
{
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the basic plane is two halves: kept together.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                            : 1;
        const QString character = text.mid(i, length);
        if (text[i].unicode() > 0xFF && !found.contains(character))
            found += character;
        i += length - 1;
    }
    return found;
}

}  // namespace tv
