// orvex-sim: a simulated ORVEX FMS interface on a pseudo-terminal, for people and scripts.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "sim/SimCommandLine.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int number)
{
    const char byte = static_cast<char>(number);
    (void)!write(signalPipe[1], &byte, 1);
}

// Passes everything on and prints what the device hears.
class TracingDevice : public tv::sim::SerialDevice {
public:
    explicit TracingDevice(tv::sim::OrvexDevice& device) : device_(device) {}
    void LineSpeed(int baud) override
    {
        std::fprintf(stderr, "[line %d baud]\n", baud);
        device_.LineSpeed(baud);
    }
    void Receive(std::string_view bytes, tv::sim::Clock::time_point now) override
    {
        std::string text;
        for (unsigned char c : bytes) {
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                text += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                text += hex;
            }
        }
        std::fprintf(stderr, "[%s] %s\n", std::string(tv::sim::DeviceModeName(device_.Mode())).c_str(),
                     text.c_str());
        device_.Receive(bytes, now);
    }
    std::string Poll(tv::sim::Clock::time_point now) override { return device_.Poll(now); }

private:
    tv::sim::OrvexDevice& device_;
};

void PrintStatus(tv::sim::OrvexDevice& device)
{
    std::printf("mode %s, UART %d baud, odometer %.3f km, restarts %d, greetings %d, "
                "update %zu bytes in %d pages\n",
                std::string(tv::sim::DeviceModeName(device.Mode())).c_str(), device.UartRate(),
                device.Odometer(), device.Restarts(), device.Greetings(),
                device.UpdateImage().size(), device.UpdatePagesCompleted());
    std::fflush(stdout);
}

bool IsOurLink(const std::string& link, const std::string& target)
{
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    char buffer[4096];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == target;
}

}  // namespace

int main(int argc, char** argv)
{
    const tv::sim::SimCommandLine options =
        tv::sim::ParseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
        std::cout << tv::sim::SimUsageText();
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << "orvex-sim: " << options.error << "\n(see orvex-sim --help)\n";
        return 2;
    }

    if (pipe(signalPipe) != 0) {
        std::perror("orvex-sim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGUSR1, SIGHUP})
        sigaction(number, &action, nullptr);

    tv::sim::OrvexDevice device(options.device);
    TracingDevice tracing(device);
    tv::sim::SerialDevice& served = options.trace ? static_cast<tv::sim::SerialDevice&>(tracing)
                                                  : static_cast<tv::sim::SerialDevice&>(device);
    try {
        tv::sim::PtyHost host(served);
        const std::string path = host.PortPath();
        if (!options.link.empty()) {
            struct stat info {};
            if (lstat(options.link.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                unlink(options.link.c_str());  // an old link of an earlier run
            if (symlink(path.c_str(), options.link.c_str()) != 0) {
                std::fprintf(stderr, "orvex-sim: cannot link %s: %s\n", options.link.c_str(),
                             std::strerror(errno));
                return 1;
            }
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);

        bool readStdin = true;
        std::string input;
        for (bool running = true; running;) {
            pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (poll(fds, readStdin ? 2 : 1, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents & POLLIN) {
                char number = 0;
                if (read(signalPipe[0], &number, 1) == 1) {
                    if (number == SIGUSR1) {
                        auto lock = host.Lock();
                        device.PowerCycle();
                    } else {
                        running = false;
                    }
                }
            }
            if (readStdin && (fds[1].revents & (POLLIN | POLLHUP))) {
                char chunk[256];
                const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
                if (n <= 0) {
                    readStdin = false;  // no console: serve until a signal
                    continue;
                }
                input.append(chunk, static_cast<std::size_t>(n));
                for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                    std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                        line.pop_back();
                    auto lock = host.Lock();
                    if (line == "power")
                        device.PowerCycle();
                    else if (line == "status")
                        PrintStatus(device);
                    else if (line == "quit")
                        running = false;
                    else if (!line.empty())
                        std::fprintf(stderr, "orvex-sim: commands are power, status, quit\n");
                }
                if (input.size() > 4096)
                    input.clear();
            }
        }
        host.Stop();
        if (!options.link.empty() && IsOurLink(options.link, path))
            unlink(options.link.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvex-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
