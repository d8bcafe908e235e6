/*
 * Carries bytes both ways between a port and a simulated device through two queues under one
 * mutex. A process-wide listing lets the port find the line by its location. The device blocks in
 * AwaitWrite and then collects with TakeWritten; the port is told of news through its wake
 * callback and collects with Take. That callback runs under a lock of its own, after the queue
 * lock is released.
 */
#include "link/DeviceLine.h"

#include <map>
#include <utility>

namespace tv {

namespace {

struct Listing {
    std::mutex mutex;
    // Weak pointers, so that being listed does not keep a line alive; std::less<> lets Find search
    // by string_view without building a string.
    std::map<std::string, std::weak_ptr<DeviceLine>, std::less<>> lines;
    unsigned long long made = 0;
};

Listing& Lines()
{
    static Listing listing;
    return listing;
}

}  // namespace

std::shared_ptr<DeviceLine> DeviceLine::Create()
{
    Listing& listing = Lines();
    std::lock_guard<std::mutex> lock(listing.mutex);
    std::string location = "in-process:" + std::to_string(++listing.made);
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<DeviceLine> line(new DeviceLine(location));
    listing.lines.emplace(std::move(location), line);
    return line;
}

std::shared_ptr<DeviceLine> DeviceLine::Find(std::string_view location)
{
    Listing& listing = Lines();
    std::lock_guard<std::mutex> lock(listing.mutex);
    const auto found = listing.lines.find(location);
    // A line whose last owner has just gone may still be listed until its destructor erases it;
    // lock() then gives null.
    return found == listing.lines.end() ? nullptr : found->second.lock();
}

DeviceLine::DeviceLine(std::string location) : location_(std::move(location)) {}

DeviceLine::~DeviceLine()
{
    Listing& listing = Lines();
    std::lock_guard<std::mutex> lock(listing.mutex);
    listing.lines.erase(location_);
}

DeviceLine::OpenResult DeviceLine::Open(std::function<void()> wake)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (unplugged_)
            return OpenResult::Unplugged;
        if (open_)
            return OpenResult::Busy;
        open_ = true;
        toPort_.clear();
        toDevice_.clear();
        unsent_ = 0;
    }
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wake_ = std::move(wake);
    return OpenResult::Opened;
}

void DeviceLine::Close()
{
    {
        // Waits for a wake in progress and bars later ones, so nothing calls the port's side after
        // Close. Called from within the wake itself, it would deadlock.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        wake_ = nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    toPort_.clear();
    toDevice_.clear();
    unsent_ = 0;
}

bool DeviceLine::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool DeviceLine::Unplugged() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return unplugged_;
}

void DeviceLine::SetSpeed(int baud)
{
    std::lock_guard<std::mutex> lock(mutex_);
    speed_ = baud;
}

void DeviceLine::Write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || unplugged_)
            return;
        // Bytes are grouped by speed: "ab" and "cd" at 9600, then "ef" at 19200, leave two
        // entries, "abcd" and "ef".
        if (toDevice_.empty() || toDevice_.back().baud != speed_)
            toDevice_.push_back({speed_, {}});
        toDevice_.back().bytes.append(bytes);
        unsent_ += bytes.size();
    }
    written_.notify_one();
}

std::string DeviceLine::Take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(toPort_, {});
}

std::size_t DeviceLine::Unsent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return unsent_;
}

void DeviceLine::DropUnsent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    toDevice_.clear();
    unsent_ = 0;
}

void DeviceLine::DropUnread()
{
    std::lock_guard<std::mutex> lock(mutex_);
    toPort_.clear();
}

void DeviceLine::AwaitWrite(std::chrono::milliseconds timeout, bool reading)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // deviceWoken_ stays set until a wait sees it, so a wake that comes before the wait is not
    // lost. When not reading, queued bytes do not end the wait.
    written_.wait_for(lock, timeout,
                      [&] { return deviceWoken_ || (reading && !toDevice_.empty()); });
    deviceWoken_ = false;
}

void DeviceLine::WakeDevice()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deviceWoken_ = true;
    }
    written_.notify_one();
}

std::vector<DeviceLine::Written> DeviceLine::TakeWritten()
{
    std::lock_guard<std::mutex> lock(mutex_);
    unsent_ = 0;
    return std::exchange(toDevice_, {});
}

int DeviceLine::Speed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return speed_;
}

void DeviceLine::Send(std::string_view bytes)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || unplugged_)
            return;
        toPort_.append(bytes);
        // The oldest bytes go first: at MaxUnread + 10 bytes the first 10 are erased.
        if (toPort_.size() > MaxUnread)
            toPort_.erase(0, toPort_.size() - MaxUnread);
    }
    WakePort();
}

void DeviceLine::Unplug()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (unplugged_)
            return;
        unplugged_ = true;
        // What the device already sent stays in toPort_ for a last Take, and open_ stays true
        // until the port calls Close.
        toDevice_.clear();
        unsent_ = 0;
    }
    WakePort();
}

void DeviceLine::WakePort()
{
    std::lock_guard<std::mutex> lock(wakeMutex_);
    if (wake_)
        wake_();
}

}  // namespace tv
