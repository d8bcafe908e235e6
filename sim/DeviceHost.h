#pragma once
// What serves a SerialDevice to the program from a thread of its own: a pseudo-terminal
// (PtyHost) or a line inside the program (LineHost). The program opens PortPath() like any port.
#include <atomic>
#include <mutex>
#include <string>

namespace tv::sim {

class DeviceHost {
public:
    virtual ~DeviceHost() = default;
    DeviceHost(const DeviceHost&) = delete;
    DeviceHost& operator=(const DeviceHost&) = delete;

    // What the program opens: a terminal's path such as /dev/pts/3, or a line's location.
    virtual const std::string& PortPath() const = 0;

    // The device is only touched under this lock; hold it to inspect or change the device.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // A stalled line: while off, the device reads nothing and what the program writes piles up
    // on the line and then in the program. Returns once the host has taken note.
    void SetReading(bool on);
    // Returns once everything written to the line before the call has been read and handed to
    // the device, however late the host's thread gets its turn on a busy machine.
    void Settle();

    // Cuts the line, as if the adapter were pulled out; the host stops serving.
    virtual void Unplug() = 0;
    virtual void Stop() = 0;

protected:
    DeviceHost() = default;
    // At the start of each round of the host's thread.
    void CountRound() { ++rounds_; }
    bool Reading() const { return reading_; }

    std::mutex mutex_;
    std::atomic<bool> stop_{false};

private:
    void WaitTwoRounds();

    std::atomic<bool> reading_{true};
    std::atomic<unsigned> rounds_{0};
};

}  // namespace tv::sim
