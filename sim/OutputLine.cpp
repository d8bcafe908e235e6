/*
 * Queues bytes and releases them at the pace of the rate. `freeAt_` ties both sides together:
 * Write brings it up to now when the line is idle, and Release moves it on by one byte time for
 * each byte handed out.
 */
#include "sim/OutputLine.h"

#include <algorithm>
#include <chrono>

namespace tv::sim {

void OutputLine::Write(std::string_view bytes, Clock::time_point now)
{
    if (queue_.empty())
        freeAt_ = std::max(freeAt_, now);  // an idle line starts at once
    const std::size_t room = MaxQueued > queue_.size() ? MaxQueued - queue_.size() : 0;
    queue_.append(bytes.substr(0, std::min(room, bytes.size())));
}

std::string OutputLine::Release(Clock::time_point now)
{
    if (queue_.empty() || now < freeAt_)
        return {};
    // Every byte whose start time has come.
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / rate_);
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - freeAt_);
    // The first byte goes at `freeAt_` itself, hence the 1: 2.5 byte times give three bytes.
    const auto bytes = static_cast<std::size_t>(elapsed.count() / byteTime.count() + 1);
    const std::size_t count = std::min(bytes, queue_.size());
    freeAt_ += byteTime * static_cast<long long>(count);
    std::string out = queue_.substr(0, count);
    queue_.erase(0, count);
    return out;
}

}  // namespace tv::sim
