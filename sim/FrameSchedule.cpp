/*
 * Keeps one due time per frame: Start sets them from the configuration, and Take hands out the
 * earliest due frame and moves its time on.
 */
#include "sim/FrameSchedule.h"

namespace tv::sim {

namespace {

constexpr int ReservedFrame = 8;

}  // namespace

void FrameSchedule::Start(const DeviceConfig& config, Clock::time_point now)
{
    for (std::size_t k = 0; k < next_.size(); ++k) {
        repeat_[k] = k == ReservedFrame ? 0 : config.repeat[k];
        next_[k] = now + std::chrono::seconds(config.delay[k]);
    }
}

int FrameSchedule::Take(Clock::time_point now)
{
    int due = -1;
    for (std::size_t k = 0; k < next_.size(); ++k)
        if (repeat_[k] > 0 && next_[k] <= now && (due < 0 || next_[k] < next_[due]))
            due = static_cast<int>(k);
    if (due >= 0) {
        const auto period = std::chrono::seconds(repeat_[due]);
        next_[due] += period;
        // With a period of 2 s, a frame due at 10 s but taken at 13 s would be due at 12 s,
        // already past, so it moves to 15 s.
        if (next_[due] <= now)
            next_[due] = now + period;
    }
    return due;
}

}  // namespace tv::sim
