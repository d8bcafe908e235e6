#pragma once
// A serial line inside the program: the port on one side, a simulated device on the other, where
// the system has no pseudo-terminal to put between them. Each side may use it from a thread of its
// own. A port finds it by its location, as it finds a terminal by its path, for as long as the
// line lives.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class DeviceLine {
public:
    // What the program wrote while the line stood at one speed.
    struct Written {
        int baud = 0;
        std::string bytes;
        bool operator==(const Written&) const = default;
    };

    // A new line, listed under a location of its own ("in-process:1", ...) until it goes.
    static std::shared_ptr<DeviceLine> Create();
    // The line listed at `location`, or null.
    static std::shared_ptr<DeviceLine> Find(std::string_view location);

    ~DeviceLine();
    DeviceLine(const DeviceLine&) = delete;
    DeviceLine& operator=(const DeviceLine&) = delete;

    const std::string& Location() const { return location_; }

    // The port's side.
    enum class OpenResult { Opened, Unplugged, Busy };
    // `wake` runs on the device's thread whenever bytes arrive or the line is unplugged, until
    // Close returns; it must only take note and return.
    OpenResult Open(std::function<void()> wake);
    // What arrived and was not taken is dropped; so is what the device did not read yet.
    void Close();
    bool IsOpen() const;
    bool Unplugged() const;
    void SetSpeed(int baud);
    void Write(std::string_view bytes);
    // Everything the device sent that the port has not taken yet.
    std::string Take();
    // Bytes written that the device has not read yet.
    std::size_t Unsent() const;
    void DropUnsent();
    void DropUnread();

    // The device's side.
    // Waits at most `timeout` for bytes from the program (only when `reading`) or a wake.
    void AwaitWrite(std::chrono::milliseconds timeout, bool reading);
    void WakeDevice();
    std::vector<Written> TakeWritten();
    // The speed the port stands at now: the last one set, 115200 before any.
    int Speed() const;
    // What the device sends. While no port is open it is lost, as on a real line; a port that
    // does not take it keeps only the newest MaxUnread bytes.
    void Send(std::string_view bytes);
    // The line is cut: the port hears of it, and every later Open fails.
    void Unplug();

    static constexpr std::size_t MaxUnread = 4 * 1024 * 1024;

private:
    explicit DeviceLine(std::string location);
    void WakePort();

    const std::string location_;
    mutable std::mutex mutex_;
    std::condition_variable written_;
    std::vector<Written> toDevice_;
    std::size_t unsent_ = 0;
    std::string toPort_;
    int speed_ = 115200;
    bool open_ = false;
    bool unplugged_ = false;
    bool deviceWoken_ = false;
    // Apart from mutex_, so that the port's wake never runs under the line's own lock.
    std::mutex wakeMutex_;
    std::function<void()> wake_;
};

}  // namespace tv
