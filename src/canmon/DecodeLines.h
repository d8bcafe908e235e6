#pragma once
// Decoded CAN frames as lines for a terminal or a program: plain text, or one JSON object a line.
#include <cstdint>
#include <string>
#include <string_view>

#include "canmon/SignalDatabase.h"
#include "canmon/StreamFrame.h"

namespace tv {

// Seconds since 1970 with six decimals, "1436509052.249713"; earlier times with a minus sign.
std::string UnixSecondsText(std::int64_t unixMicros);
void AppendUnixSecondsText(std::string& out, std::int64_t unixMicros);

// `text` as a JSON string, quotes included. Valid UTF-8 stays as it is; a byte that is not part of
// a valid UTF-8 sequence is taken as Latin-1 (as older signal database files are written).
void AppendJsonString(std::string& out, std::string_view text);

// "1436509052.249713 18FEF100 CCVS WheelBasedVehicleSpeed=12.5 km/h; ParkingBrakeSwitch=Set".
// A frame that no database knows (`decoded.message` null) shows its data instead:
// "1436509052.249713 123 (unknown) 11 22 33". No line end.
std::string DecodedFrameText(std::int64_t unixMicros, const CanFrame& frame,
                             const DecodedMessage& decoded);
// The same line added to `out`, which a long decode reuses from line to line.
void AppendDecodedFrameText(std::string& out, std::int64_t unixMicros, const CanFrame& frame,
                            const DecodedMessage& decoded);
// {"time": 1436509052.249713, "id": "18FEF100", "extended": true, "message": "CCVS", "signals":
// [{"name": "WheelBasedVehicleSpeed", "value": 12.5, "unit": "km/h"}, ...]}: "value" is null with a
// "state" of "not available" or "error" when the frame says so, and "text" carries the value
// table's text where there is one. An unknown frame has "message": null and no signals. Signals
// the frame does not hold (too short, another multiplexor value) are left out. No line end.
std::string DecodedFrameJson(std::int64_t unixMicros, const CanFrame& frame,
                             const DecodedMessage& decoded);

}  // namespace tv
