#pragma once
// The search for the device: every rate on the open port.
#include <functional>

namespace tv {

class DeviceLink;

// Asks the device at the port's current settings whether it is there ("#CFG", then "ver,").
// Reads the port itself: the receive pump must not run meanwhile.
bool ProbeDevice(DeviceLink& link);

// Tries the seven rates in ascending order on the open port. On success calls reportDetectedPort
// (with the port still open at the found rate), gives the port its earlier rate back and returns
// the rate's code 1..7; otherwise gives the rate back and returns 0. 0 also when the port is closed.
// `leaveLogModeFirst` writes the LOG-mode exit frame at each rate before the probe: a device still
// streaming in LOG mode hears nothing else, and the probe's first pause gives it time to change.
int AutoDetectBaudRate(DeviceLink& link, const std::function<void()>& reportDetectedPort,
                       bool leaveLogModeFirst = false);

}  // namespace tv
