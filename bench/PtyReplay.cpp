// The device's output, recorded once and played into a pseudo-terminal at a chosen pace, so that
// this program and another serial terminal can be measured on the same bytes:
//   pty_replay record FILE SECONDS
//       SECONDS of the demo truck's output, every frame each second (about 1,200 bytes a second)
//   pty_replay play FILE LINK BYTES_PER_SECOND [BURST_LINES]
//       links the pseudo-terminal at LINK, prints its path, sends BURST_LINES lines of FILE as fast
//       as the reader takes them and prints "burst sent", then FILE over and over at the pace
//       given, until SIGINT or SIGTERM. What the reader sends is read and dropped.
// Not a test: bench/terminal-compare runs it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/DeviceOptions.h"
#include "sim/TextFrames.h"
#include "sim/VehicleModel.h"

namespace {

volatile sig_atomic_t stopping = 0;

int Usage()
{
    std::fprintf(stderr,
                 "usage: pty_replay record FILE SECONDS\n"
                 "       pty_replay play FILE LINK BYTES_PER_SECOND [BURST_LINES]\n");
    return 2;
}

int Record(const char* file, int seconds)
{
    tv::sim::DeviceOptions options;
    options.config.uartRate = 115200;
    options.config.repeat = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    options.config.delay = {};
    tv::sim::VehicleModel truck(20);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int second = 1; second <= seconds && out; ++second) {
        truck.Advance(1.0);
        const tv::sim::FrameSource source{options.config, truck.State(), options.stored,
                                          static_cast<double>(second), "3.4.44"};
        for (int frame = 0; frame < tv::sim::FrameCount; ++frame)
            out << tv::sim::BuildFrame(frame, source);
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "pty_replay: cannot write %s\n", file);
        return 1;
    }
    return 0;
}

// Writes all of `bytes`, waiting for the reader; false once stopping.
bool WriteAll(int master, const char* bytes, std::size_t size)
{
    char drop[4096];
    while (size > 0 && !stopping) {
        pollfd fd{master, POLLOUT | POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        if (fd.revents & POLLIN)
            (void)!read(master, drop, sizeof drop);
        if (!(fd.revents & POLLOUT))
            continue;
        const ssize_t written = write(master, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
    }
    return !stopping;
}

int Play(const char* file, const char* link, double rate, long burstLines)
{
    std::ifstream in(file, std::ios::binary);
    const std::string recording{std::istreambuf_iterator<char>(in), {}};
    if (recording.empty() || rate <= 0) {
        std::fprintf(stderr, "pty_replay: nothing to play from %s\n", file);
        return 1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return 1;
    const std::string path = ptsname(master);
    unlink(link);
    if (symlink(path.c_str(), link) != 0) {
        std::fprintf(stderr, "pty_replay: cannot link %s\n", link);
        return 1;
    }
    // Held open so that the terminal stays up between readers.
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    std::size_t at = 0;
    const auto take = [&](std::size_t count, std::string& out) {
        while (count > 0) {
            const std::size_t piece = std::min(count, recording.size() - at);
            out.append(recording, at, piece);
            at = (at + piece) % recording.size();
            count -= piece;
        }
    };
    std::string chunk;
    for (long line = 0; line < burstLines && !stopping; ++line) {
        const std::size_t end = recording.find('\n', at);
        chunk.clear();
        take(end == std::string::npos ? recording.size() - at : end + 1 - at, chunk);
        if (!WriteAll(master, chunk.data(), chunk.size()))
            break;
    }
    if (burstLines > 0) {
        std::printf("burst sent\n");
        std::fflush(stdout);
    }
    const auto start = std::chrono::steady_clock::now();
    double sent = 0;
    while (!stopping) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto due = static_cast<std::size_t>(elapsed.count() * rate - sent);
        if (due > 0) {
            chunk.clear();
            take(due, chunk);
            if (!WriteAll(master, chunk.data(), chunk.size()))
                break;
            sent += static_cast<double>(due);
        }
        usleep(10000);
    }
    unlink(link);
    close(slave);
    close(master);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGINT, [](int) { stopping = 1; });
    signal(SIGTERM, [](int) { stopping = 1; });
    if (argc == 4 && std::strcmp(argv[1], "record") == 0)
        return Record(argv[2], std::max(1, std::atoi(argv[3])));
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "play") == 0)
        return Play(argv[2], argv[3], std::atof(argv[4]), argc == 6 ? std::atol(argv[5]) : 0);
    return Usage();
}
