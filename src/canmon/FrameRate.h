#pragma once
// The frame rate shown beside the frame counter: frames per second over the last second.
#include <cstdint>

namespace tv {

class FrameRateMeter {
public:
    // Begins a new second at `nowMs` with `count` frames counted so far; the rate reads 0.
    void Restart(std::int64_t count, std::int64_t nowMs);
    // The running count at `nowMs` (milliseconds of a monotonic clock). Once a second or more has
    // passed since the window began, the window's rate becomes the rate and a new window begins.
    // A count that went down (the counter was cleared) begins a new window.
    void Update(std::int64_t count, std::int64_t nowMs);
    int Rate() const { return rate_; }

private:
    std::int64_t windowCount_ = 0;
    std::int64_t windowStartMs_ = 0;
    int rate_ = 0;
};

}  // namespace tv
