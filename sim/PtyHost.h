#pragma once
// Serves a SerialDevice on a pseudo-terminal, from a thread of its own. The program opens the
// slave path like any serial port; the host keeps the slave open too, so that the program may
// close and reopen the port without the device noticing.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "sim/SerialDevice.h"

namespace tv::sim {

class PtyHost {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    explicit PtyHost(SerialDevice& device);
    ~PtyHost();
    PtyHost(const PtyHost&) = delete;
    PtyHost& operator=(const PtyHost&) = delete;

    // The slave's path, for example /dev/pts/3.
    const std::string& PortPath() const { return path_; }

    // The device is only touched under this lock; hold it to inspect or change the device.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // A stalled line: while off, the device reads nothing and what the program writes piles up in
    // the terminal and then in the program. Returns once the host has taken note.
    void SetReading(bool on);
    // Returns once everything written to the terminal before the call has been read and handed
    // to the device, however late the host's thread gets its turn on a busy machine.
    void Settle();

    // Closes both sides, as if the adapter were pulled out; the host stops serving.
    void Unplug();
    void Stop();

private:
    void Run();
    void WaitTwoRounds();
    int ReadSpeed() const;

    SerialDevice& device_;
    std::mutex mutex_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> reading_{true};
    std::atomic<unsigned> rounds_{0};
    std::thread thread_;
};

}  // namespace tv::sim
