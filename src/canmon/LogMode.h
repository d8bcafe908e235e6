#pragma once
// The device's LOG mode: the exchanges that enter and leave it. In LOG mode the device streams
// every CAN frame it sees and hears nothing but stream frames, the exit frame among them.
#include <string_view>

#include "ops/OperationResult.h"

namespace tv {

class DeviceLink;

inline constexpr std::string_view LogModeNoAnswerMessage =
    "Error entering in LOG mode !\r\nPlease check connections with FMS interface";

// Brings back a device still in LOG mode from an earlier connection (the exit frame, twice), then
// sends "#FMS" and "#LOG". Done when the device answered "LOG mode": the receive pump is then
// stopped and the port and reply buffers are empty, so every stream byte after the answer waits
// at the port for the decoder. NoAnswer (LogModeNoAnswerMessage, a warning) leaves reply capture
// on and the pump at 200 ms. A lost port throws PortLostError. A stop throws OperationStopped.
// Once "#LOG" went out, NoAnswer and a stop send the exit frame first, so that a device that did
// switch (its answer late or lost) is left out of LOG mode.
OperationResult EnterLogMode(DeviceLink& link);

// Takes the device out of LOG mode with the exit frame, then sends "#CFG" and, when the device
// answers it, "#RESET"; then sets the port to `rate` (unchanged when 0). Nothing depends on the
// answers. The receive pump runs at 100 ms with reply capture on afterwards. A lost port throws
// PortLostError.
void LeaveLogMode(DeviceLink& link, int rate);

}  // namespace tv
