#include "canmon/PlayLine.h"

#include "canmon/CanLines.h"
#include "canmon/HexText.h"

namespace tv {

PlayLine ParsePlayLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    PlayLine result;
    if (line.size() <= CaptureTimestampWidth)
        return result;
    const std::string_view hex = line.substr(CaptureTimestampWidth);
    const std::size_t pairs = hex.size() / 2;
    if (pairs == 0)
        return result;
    result.bytes.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const auto value = HexPairValue(hex.substr(i * 2, 2));
        if (!value) {
            result.bytes.clear();
            result.kind = PlayLineKind::NotHex;
            return result;
        }
        result.bytes.push_back(static_cast<char>(*value));
    }
    result.kind = PlayLineKind::Frame;
    return result;
}

}  // namespace tv
