#pragma once
// The device's report of what it found on its two CAN inputs, carried by a service frame.
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// Texts of the CAN-state popup besides the reports (UTF-8; the first ends in U+2026).
inline constexpr std::string_view ScanningForCanText =
    "Scanning for CAN Data. Please wait\xE2\x80\xA6";
inline constexpr std::string_view NoAutoDetectText =
    "Installed firmware does not support auto-detect feature! Please upgrade to the latest "
    "version.";

struct BusReport {
    bool isReport = false;            // the first data byte is 0x11; nothing else applies if not
    std::optional<std::string> text;  // the popup's new text; nullopt for no report
    bool playAllowed = true;          // whether "START PLAY" is enabled
    bool readOnly = false;            // the device listens read-only: it cannot send a frame
};

// Evaluates the data text of a service frame ("11 05 01 F4 00 FA "). Data bytes missing from a
// short payload count as zero; a payload without a first byte is not a report.
BusReport EvaluateBusReport(std::string_view payloadText);

}  // namespace tv
