#include "sim/LineHost.h"

#include <chrono>

namespace tv::sim {

LineHost::LineHost(SerialDevice& device) : device_(device), line_(DeviceLine::Create())
{
    // Before any port can open the line: the device knows the speed it starts at, and a first
    // write at another is noise to a strict one, not a change it might have missed.
    speed_ = line_->Speed();
    device_.LineSpeed(speed_);
    thread_ = std::thread([this] { Run(); });
}

LineHost::~LineHost()
{
    // A port still open on the line hears that its device is gone.
    Unplug();
}

void LineHost::Stop()
{
    if (!stop_.exchange(true))
        line_->WakeDevice();
    if (thread_.joinable())
        thread_.join();
}

void LineHost::Unplug()
{
    Stop();
    line_->Unplug();
}

void LineHost::Run()
{
    while (!stop_) {
        CountRound();
        const bool reading = Reading();
        // About every millisecond, as the device expects to be polled; at once when bytes come.
        line_->AwaitWrite(std::chrono::milliseconds(1), reading);
        if (stop_)
            break;
        std::vector<DeviceLine::Written> written;
        if (reading)
            written = line_->TakeWritten();
        const auto now = Clock::now();
        std::string sent;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const DeviceLine::Written& part : written) {
                if (part.baud != speed_)
                    device_.LineSpeed(speed_ = part.baud);
                device_.Receive(part.bytes, now);
            }
            if (const int current = line_->Speed(); current != speed_)
                device_.LineSpeed(speed_ = current);
            sent = device_.Poll(now);
        }
        line_->Send(sent);
    }
}

}  // namespace tv::sim
