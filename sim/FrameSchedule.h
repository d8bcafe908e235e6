#pragma once
// When each of the ten text frames of FMS Mode is due: first at its start delay after the output
// starts, then every repeat time; a frame with a repeat time of 0 is off.
#include <array>

#include "sim/DeviceConfig.h"
#include "sim/SerialDevice.h"

namespace tv::sim {

class FrameSchedule {
public:
    void Start(const DeviceConfig& config, Clock::time_point now);
    // The frame due next by `now` (0..9), or -1; a taken frame is due again one repeat time
    // later (a frame that fell behind skips what it missed).
    int Take(Clock::time_point now);

private:
    std::array<int, 10> repeat_{};
    std::array<Clock::time_point, 10> next_{};
};

}  // namespace tv::sim
