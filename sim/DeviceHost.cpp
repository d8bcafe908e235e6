#include "sim/DeviceHost.h"

#include <chrono>
#include <thread>

namespace tv::sim {

void DeviceHost::SetReading(bool on)
{
    reading_ = on;
    // Two whole rounds: whatever the round under way had read is handed to the device by then.
    WaitTwoRounds();
}

void DeviceHost::Settle()
{
    // A round that starts after the call reads what was written before it.
    WaitTwoRounds();
}

void DeviceHost::WaitTwoRounds()
{
    const unsigned start = rounds_;
    while (!stop_ && rounds_ - start < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace tv::sim
