// orvex-sim: a simulated ORVEX FMS interface on a pseudo-terminal, for people and scripts.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <iostream>
#include <string>
#include <vector>

#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "sim/SimCommandLine.h"

namespace {

// Carries signals into the main loop, which polls [0] while OnSignal writes to [1]. The pipe must
// exist before the handlers are installed, as both ends are -1 until then.
int signalPipe[2] = {-1, -1};

// Only writes the signal's number to the pipe, since write may be called inside a signal handler
// while locking, printing and allocating may not. The main loop reads the byte and does the work.
void OnSignal(int number)
{
    const char byte = static_cast<char>(number);
    (void)!write(signalPipe[1], &byte, 1);
}

// Passes everything on and prints what the device hears; `label` tells the devices apart.
class TracingDevice : public tv::sim::SerialDevice {
public:
    TracingDevice(tv::sim::OrvexDevice& device, std::string label)
        : device_(device), label_(std::move(label))
    {
    }
    void LineSpeed(int baud) override
    {
        std::fprintf(stderr, "%s[line %d baud]\n", label_.c_str(), baud);
        device_.LineSpeed(baud);
    }
    // The trace line is written before the device gets the bytes, so the mode shown is the one in
    // which they arrived, not one they switch to.
    void Receive(std::string_view bytes, tv::sim::Clock::time_point now) override
    {
        std::string text;
        for (unsigned char c : bytes) {
            // Printable ASCII stays as it is and the rest becomes a hex escape: the bytes 41 0D
            // print as A\x0D. The backslash is escaped too, so a \x in the text stands for one
            // escaped byte.
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                text += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                text += hex;
            }
        }
        std::fprintf(stderr, "%s[%s] %s\n", label_.c_str(),
                     std::string(tv::sim::DeviceModeName(device_.Mode())).c_str(), text.c_str());
        device_.Receive(bytes, now);
    }
    std::string Poll(tv::sim::Clock::time_point now) override { return device_.Poll(now); }

private:
    tv::sim::OrvexDevice& device_;
    std::string label_;
};

// One device with its terminal, its host thread and its link.
struct ServedDevice {
    // Members are destroyed in reverse order: the host goes first, then the tracer it may be
    // feeding, then the device behind both. Another order would leave references to destroyed
    // objects.
    std::unique_ptr<tv::sim::OrvexDevice> device;
    std::unique_ptr<TracingDevice> tracing;
    std::unique_ptr<tv::sim::PtyHost> host;
    std::string link;
};

// The caller holds the host's lock, as the status command does, so the figures belong to one
// moment.
void PrintStatus(tv::sim::OrvexDevice& device, const std::string& label)
{
    std::printf("%smode %s, UART %d baud, odometer %.3f km, restarts %d, greetings %d, "
                "update %zu bytes in %d pages\n",
                label.c_str(), std::string(tv::sim::DeviceModeName(device.Mode())).c_str(),
                device.UartRate(),
                device.Odometer(), device.Restarts(), device.Greetings(),
                device.UpdateImage().size(), device.UpdatePagesCompleted());
    std::fflush(stdout);
}

// True only for a symbolic link whose stored target is exactly this port path, so cleanup leaves a
// plain file, or a link that another run has since pointed elsewhere.
bool IsOurLink(const std::string& link, const std::string& target)
{
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return false;
    char buffer[4096];
    // readlink adds no terminator, so the string is built from the returned length; a failure
    // gives -1 and counts as not ours.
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

    const int count = options.count;
    // With one device nothing changes: no numbers, the link where it was asked for.
    auto label = [count](int k) { return count > 1 ? std::to_string(k) + " " : std::string(); };
    // Declared outside the try block so that the catch below can still find and remove the links.
    std::vector<ServedDevice> served(static_cast<std::size_t>(count));
    try {
        for (int k = 0; k < count; ++k) {
            ServedDevice& s = served[static_cast<std::size_t>(k)];
            s.device = std::make_unique<tv::sim::OrvexDevice>(options.device);
            tv::sim::SerialDevice* line = s.device.get();
            if (options.trace) {
                s.tracing = std::make_unique<TracingDevice>(*s.device, label(k));
                line = s.tracing.get();
            }
            s.host = std::make_unique<tv::sim::PtyHost>(*line);
            if (!options.link.empty())
                s.link = count > 1 ? options.link + std::to_string(k) : options.link;
        }
        // Links are made only once every host exists, so a device that fails to start leaves no
        // link behind.
        for (const ServedDevice& s : served) {
            if (s.link.empty())
                continue;
            struct stat info {};
            // Only a symbolic link is replaced. Any other file at that path stays, and symlink
            // then fails because the name is taken.
            if (lstat(s.link.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                unlink(s.link.c_str());  // an old link of an earlier run
            if (symlink(s.host->PortPath().c_str(), s.link.c_str()) != 0) {
                std::fprintf(stderr, "orvex-sim: cannot link %s: %s\n", s.link.c_str(),
                             std::strerror(errno));
                for (const ServedDevice& made : served)
                    if (!made.link.empty() && IsOurLink(made.link, made.host->PortPath()))
                        unlink(made.link.c_str());
                return 1;
            }
        }
        for (const ServedDevice& s : served)
            std::printf("%s\n", s.host->PortPath().c_str());
        std::fflush(stdout);

        // A negative number means every device. Each is cycled under its host's lock, because the
        // host's thread uses the same device.
        auto powerCycle = [&served](int only) {
            for (std::size_t k = 0; k < served.size(); ++k) {
                if (only >= 0 && static_cast<std::size_t>(only) != k)
                    continue;
                auto lock = served[k].host->Lock();
                served[k].device->PowerCycle();
            }
        };
        bool readStdin = true;
        std::string input;
        for (bool running = true; running;) {
            pollfd fds[2] = {{signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (poll(fds, readStdin ? 2 : 1, -1) < 0) {
                // A signal can interrupt the wait; its byte is already in the pipe, so the next
                // poll returns at once.
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents & POLLIN) {
                char number = 0;
                if (read(signalPipe[0], &number, 1) == 1) {
                    // SIGUSR1 restarts the devices; the other handled signals end the loop. One
                    // byte is taken per pass, and any left over wakes the next poll.
                    if (number == SIGUSR1)
                        powerCycle(-1);
                    else
                        running = false;
                }
            }
            // A closed input may report only POLLHUP. The read then returns 0 and input leaves the
            // poll, which would otherwise keep returning at once.
            if (readStdin && (fds[1].revents & (POLLIN | POLLHUP))) {
                char chunk[256];
                const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
                if (n <= 0) {
                    readStdin = false;  // no console: serve until a signal
                    continue;
                }
                input.append(chunk, static_cast<std::size_t>(n));
                // A read may bring several commands or part of one; complete lines are carried out
                // and the unfinished tail waits for the next read.
                for (std::size_t end; (end = input.find('\n')) != std::string::npos;) {
                    std::string line = input.substr(0, end);
                    input.erase(0, end + 1);
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                        line.pop_back();
                    int which = -1;
                    if (line.rfind("power ", 0) == 0) {
                        char* rest = nullptr;
                        const long k = std::strtol(line.c_str() + 6, &rest, 10);
                        // The number must fill the rest of the line and name a device. With two
                        // devices, "power 1" becomes "power" for device 1, while "power 2" and
                        // "power x" stay as typed and get the hint below.
                        if (rest && *rest == '\0' && k >= 0 && k < count) {
                            which = static_cast<int>(k);
                            line = "power";
                        }
                    }
                    if (line == "power") {
                        powerCycle(which);
                    } else if (line == "status") {
                        for (int k = 0; k < count; ++k) {
                            ServedDevice& s = served[static_cast<std::size_t>(k)];
                            auto lock = s.host->Lock();
                            PrintStatus(*s.device, label(k));
                        }
                    } else if (line == "quit") {
                        running = false;
                    } else if (!line.empty()) {
                        std::fprintf(stderr, "orvex-sim: commands are power, power K, status, "
                                             "quit\n");
                    }
                }
                // What is left here has no line end; dropping it bounds the memory an endless line
                // can take.
                if (input.size() > 4096)
                    input.clear();
            }
        }
        for (ServedDevice& s : served) {
            s.host->Stop();
            if (!s.link.empty() && IsOurLink(s.link, s.host->PortPath()))
                unlink(s.link.c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvex-sim: %s\n", error.what());
        // The host is checked first, as the exception may have come before this device got one.
        for (const ServedDevice& s : served)
            if (s.host && !s.link.empty() && IsOurLink(s.link, s.host->PortPath()))
                unlink(s.link.c_str());
        return 1;
    }
    return 0;
}
