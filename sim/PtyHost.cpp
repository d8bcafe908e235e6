#include "sim/PtyHost.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tv::sim {

namespace {

constexpr std::size_t MaxPending = 4 * 1024 * 1024;
constexpr auto UnreadLimit = std::chrono::milliseconds(200);

int SpeedToBaud(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

}  // namespace

PtyHost::PtyHost(SerialDevice& device) : device_(device)
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Raw at once: a cooked terminal echoes and rewrites line ends before the program opens it.
    termios settings{};
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    tcsetattr(slave_, TCSANOW, &settings);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // A process started meanwhile must not hold the device's side open: unplugging would then
    // leave its port alive.
    for (int fd : {master_, slave_})
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    path_ = name;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        close(master_);
        close(slave_);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    for (int fd : pipeFds)
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    thread_ = std::thread([this] { Run(); });
}

PtyHost::~PtyHost()
{
    Stop();
    for (int fd : {master_, slave_, wakeRead_, wakeWrite_})
        if (fd >= 0)
            close(fd);
}

void PtyHost::Stop()
{
    if (!stop_.exchange(true) && wakeWrite_ >= 0) {
        const char byte = 0;
        (void)!write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
}

void PtyHost::Unplug()
{
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    master_ = slave_ = -1;
}

void PtyHost::SetReading(bool on)
{
    reading_ = on;
    // Two whole rounds: whatever the round under way had read is handed to the device by then.
    const unsigned start = rounds_;
    while (!stop_ && rounds_ - start < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int PtyHost::ReadSpeed() const
{
    termios settings{};
    if (tcgetattr(slave_, &settings) != 0)
        return 0;
    return SpeedToBaud(cfgetospeed(&settings));
}

void PtyHost::Run()
{
    std::string pending;  // device output the terminal did not take yet
    auto lastTaken = Clock::now();
    int speed = -1;
    while (!stop_) {
        ++rounds_;
        const bool reading = reading_;
        pollfd fds[2] = {{master_, static_cast<short>(reading ? POLLIN : 0), 0},
                         {wakeRead_, POLLIN, 0}};
        if (!pending.empty())
            fds[0].events |= POLLOUT;
        poll(fds, 2, 1);
        if (stop_)
            break;

        std::string received;
        char chunk[4096];
        while (reading) {
            const ssize_t n = read(master_, chunk, sizeof chunk);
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
            const ssize_t n = write(master_, pending.data(), pending.size());
            if (n <= 0)
                break;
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
