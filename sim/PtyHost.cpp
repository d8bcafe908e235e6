/*
 * Runs a loop on its own thread that carries bytes between the pseudo-terminal and the device. A
 * round waits briefly, reads what the program wrote, passes speed changes and bytes to the device
 * under the mutex, then writes the device's output outside it. Stopping sets a flag, wakes the
 * wait and joins the thread; descriptors are closed only after that.
 */
#include "sim/PtyHost.h"

#include <chrono>

#include "sim/Platform.h"

namespace tv::sim {

namespace {

constexpr std::size_t MaxPending = 4 * 1024 * 1024;
// With output last taken at 1000 ms, the rest is kept at 1200 ms and dropped in the first round
// after it.
constexpr auto UnreadLimit = std::chrono::milliseconds(200);

}  // namespace

PtyHost::PtyHost(SerialDevice& device) : device_(device)
{
    const PseudoTerminal terminal = OpenRawPseudoTerminal();
    master_ = terminal.master;
    slave_ = terminal.slave;
    path_ = terminal.path;
    // A constructor that throws gets no destructor call, so both sides are closed here.
    try {
        OpenWakePipe(wakeRead_, wakeWrite_);
    } catch (...) {
        CloseDescriptor(master_);
        CloseDescriptor(slave_);
        throw;
    }
    // Started last, because Run uses the descriptors at once.
    thread_ = std::thread([this] { Run(); });
}

PtyHost::~PtyHost()
{
    Stop();
    for (int fd : {master_, slave_, wakeRead_, wakeWrite_})
        if (fd >= 0)
            CloseDescriptor(fd);
}

void PtyHost::Stop()
{
    // Only the first call sends the wake.
    if (!stop_.exchange(true) && wakeWrite_ >= 0)
        Wake(wakeWrite_);
    if (thread_.joinable())
        thread_.join();
}

void PtyHost::Unplug()
{
    // Joins before locking: Run takes the same mutex, so joining while holding it could deadlock.
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ >= 0)
        CloseDescriptor(master_);
    if (slave_ >= 0)
        CloseDescriptor(slave_);
    // Keeps the destructor from closing these numbers again.
    master_ = slave_ = -1;
}

int PtyHost::ReadSpeed() const
{
    return LineSpeed(slave_);
}

void PtyHost::Run()
{
    std::string pending;  // device output the terminal did not take yet
    auto lastTaken = Clock::now();
    // LineSpeed never returns -1, so the first round always reports the speed.
    int speed = -1;
    while (!stop_) {
        CountRound();
        const bool reading = Reading();
        WaitForLine(master_, reading, !pending.empty(), wakeRead_);
        if (stop_)
            break;

        std::string received;
        char chunk[4096];
        while (reading) {
            const std::ptrdiff_t n = ReadSome(master_, chunk, sizeof chunk);
            if (n <= 0)
                break;
            received.append(chunk, static_cast<std::size_t>(n));
        }

        const auto now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const int current = ReadSpeed();
            if (current != speed) {
                speed = current;
                device_.LineSpeed(current);
            }
            if (!received.empty())
                device_.Receive(received, now);
            pending += device_.Poll(now);
            // A real line drops what nobody reads; do not hoard it.
            if (pending.size() > MaxPending)
                pending.erase(0, pending.size() - MaxPending);
        }

        while (!pending.empty()) {
            const std::ptrdiff_t n = WriteSome(master_, pending.data(), pending.size());
            if (n <= 0)
                break;
            // A write may take only part; the rest stays in order for the next try.
            pending.erase(0, static_cast<std::size_t>(n));
            lastTaken = now;
        }
        // Nobody has read for a while (the port is closed): like a real line, the device's
        // output is lost rather than delivered late when the port opens again.
        if (pending.empty())
            lastTaken = now;
        else if (now - lastTaken > UnreadLimit)
            pending.clear();
    }
}

}  // namespace tv::sim
