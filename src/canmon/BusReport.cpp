#include "canmon/BusReport.h"

#include <array>
#include <cstdint>

#include "canmon/HexText.h"

namespace tv {

namespace {

// Starts with K because a decimal number is joined on directly in front, as in "500K CAN Network".
constexpr std::string_view Wires1 =
    "K CAN Network detected on CAN1 wires! Connected on CAN1 wires in read-only mode. Play "
    "feature is not available.";
constexpr std::string_view Wires2 =
    "K CAN Node detected on CAN1 wires! Connected on CAN1 wires in read-write mode. Play feature "
    "is not available.";
constexpr std::string_view PadNetwork =
    "K CAN Network detected on ORVEXpad! Connected on ORVEXpad in read-only mode. Play feature "
    "is not available.";
constexpr std::string_view PadNode =
    "K CAN Node detected on ORVEXpad! Unable to provide ACK slot on ORVEXpad, please connect with "
    "CAN1 wires.";
constexpr std::string_view NoData =
    "No CAN data detected! Connected on CAN1 wires in read-write mode with play feature "
    "available.";
constexpr std::string_view PadNetworkAnd = "K CAN Network detected on ORVEXpad and ";
constexpr std::string_view PadNodeAnd = "K CAN Node detected on ORVEXpad and ";

// Payload bytes 1..6 (index 0..5); a byte that is missing or not two hex digits reads as zero.
std::array<std::uint8_t, 6> PayloadBytes(std::string_view text, bool& hasFirst)
{
    std::array<std::uint8_t, 6> bytes{};
    hasFirst = false;
    // Each byte takes three characters, two digits and a separator, so index 2 starts at offset 6;
    // the size check keeps substr() within the text.
    for (std::size_t i = 0; i < bytes.size() && i * 3 < text.size(); ++i) {
        const auto value = HexPairValue(text.substr(i * 3));
        if (!value)
            break;
        bytes[i] = *value;
        hasFirst = true;
    }
    return bytes;
}

}  // namespace

BusReport EvaluateBusReport(std::string_view payloadText)
{
    bool hasFirst = false;
    const auto bytes = PayloadBytes(payloadText, hasFirst);
    BusReport report;
    if (!hasFirst || bytes[0] != 0x11)
        return report;
    report.isReport = true;

    const std::string w = std::to_string(bytes[2] << 8 | bytes[3]);
    const std::string p = std::to_string(bytes[4] << 8 | bytes[5]);
    std::string text;
    switch (bytes[1] & 0x0F) {
    case 0x0: text = NoData; break;
    case 0x1: text = w + std::string(Wires1); break;
    case 0x2: text = w + std::string(Wires2); break;
    case 0x4: text = p + std::string(PadNetwork); break;
    case 0x8: text = p + std::string(PadNode); break;
    case 0x5: text = p + std::string(PadNetworkAnd) + w + std::string(Wires1); break;
    case 0x6: text = p + std::string(PadNetworkAnd) + w + std::string(Wires2); break;
    case 0x9: text = p + std::string(PadNodeAnd) + w + std::string(Wires1); break;
    case 0xA: text = p + std::string(PadNodeAnd) + w + std::string(Wires2); break;
    default: {
        // Outside the table: what the device said, rather than the scan that has ended; playback
        // stays allowed.
        std::string stateByte;
        AppendHexByte(stateByte, bytes[1]);
        // A frame carries eleven data bytes at most.
        std::string_view shown = payloadText.substr(0, 33);
        while (!shown.empty() && shown.back() == ' ')
            shown.remove_suffix(1);
        report.text = "The device reported a CAN state this program does not know (state byte " +
                      stateByte + ", report " + std::string(shown) +
                      "). Play feature is available.";
        return report;
    }
    }
    const int state = bytes[1] & 0x0F;
    report.playAllowed = state == 0;
    // The states whose text says "read-only mode": the device only listens there.
    report.readOnly = state == 0x1 || state == 0x4 || state == 0x5 || state == 0x9;
    report.text = std::move(text);
    return report;
}

}  // namespace tv
