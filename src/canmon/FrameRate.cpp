/*
 * Averages a running frame count over windows of a second or more; between windows the last
 * finished rate stands.
 */
#include "canmon/FrameRate.h"

#include <cmath>

namespace tv {

void FrameRateMeter::Restart(std::int64_t count, std::int64_t nowMs)
{
    windowCount_ = count;
    windowStartMs_ = nowMs;
    rate_ = 0;
}

void FrameRateMeter::Update(std::int64_t count, std::int64_t nowMs)
{
    if (count < windowCount_ || nowMs < windowStartMs_) {
        windowCount_ = count;
        windowStartMs_ = nowMs;
        return;
    }
    const std::int64_t elapsed = nowMs - windowStartMs_;
    if (elapsed < 1000)
        return;
    const double perMs = static_cast<double>(count - windowCount_) / static_cast<double>(elapsed);
    // 1530 frames in 1020 ms are 1.5 per ms, which gives 1500.
    rate_ = static_cast<int>(std::lround(perMs * 1000.0));
    windowCount_ = count;
    windowStartMs_ = nowMs;
}

}  // namespace tv
