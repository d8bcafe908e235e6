/*
 * Two versions of the same functions, picked at compile time: POSIX wrappers around terminal, pipe
 * and poll calls, and Windows ones that throw or do nothing. The open functions hand out plain
 * descriptors, which the caller owns and gives back through CloseDescriptor. One thread sleeps in
 * WaitForLine and moves bytes with ReadSome and WriteSome; another can end that sleep with Wake.
 */
#include "sim/Platform.h"

#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tv::sim {

#ifdef _WIN32

bool HasPseudoTerminals()
{
    return false;
}

PseudoTerminal OpenRawPseudoTerminal()
{
    throw std::runtime_error("pseudo-terminals are not available on Windows");
}

void OpenWakePipe(int&, int&)
{
    throw std::runtime_error("pipe: not available on Windows");
}

void Wake(int) {}

void CloseDescriptor(int) {}

void WaitForLine(int, bool, bool, int) {}

std::ptrdiff_t ReadSome(int, char*, std::size_t)
{
    return 0;
}

std::ptrdiff_t WriteSome(int, const char*, std::size_t)
{
    return 0;
}

int LineSpeed(int)
{
    return 0;
}

#else

bool HasPseudoTerminals()
{
    return true;
}

namespace {

// The B constants are codes that need not equal the rate they name, hence the table: B2400 gives
// 2400, a speed not listed gives 0.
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

void CloseOnExec(int fd)
{
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

PseudoTerminal OpenRawPseudoTerminal()
{
    PseudoTerminal terminal;
    char name[256] = {};
    if (openpty(&terminal.master, &terminal.slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Raw at once: a cooked terminal echoes and rewrites line ends before the program opens it.
    termios settings{};
    tcgetattr(terminal.slave, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    tcsetattr(terminal.slave, TCSANOW, &settings);
    // Callers read until nothing is left; on a blocking master that last read would hang.
    fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
    // A process started meanwhile must not hold the device's side open: unplugging would then
    // leave its port alive.
    CloseOnExec(terminal.master);
    CloseOnExec(terminal.slave);
    terminal.path = name;
    return terminal;
}

void OpenWakePipe(int& readEnd, int& writeEnd)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    CloseOnExec(fds[0]);
    CloseOnExec(fds[1]);
    readEnd = fds[0];
    writeEnd = fds[1];
}

void Wake(int writeEnd)
{
    // Only the arrival counts, not the value. WaitForLine leaves the byte in the pipe, so a wake
    // sent before the wait begins still ends it.
    const char byte = 0;
    (void)!write(writeEnd, &byte, 1);
}

void CloseDescriptor(int fd)
{
    close(fd);
}

void WaitForLine(int master, bool reading, bool writing, int wakeRead)
{
    // With both flags false the master's events are 0, yet poll still reports a hang-up or error
    // there.
    pollfd fds[2] = {{master, static_cast<short>(reading ? POLLIN : 0), 0}, {wakeRead, POLLIN, 0}};
    if (writing)
        fds[0].events |= POLLOUT;
    poll(fds, 2, 1);
}

std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size)
{
    return read(fd, buffer, size);
}

std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size)
{
    return write(fd, data, size);
}

int LineSpeed(int slave)
{
    // Settings belong to the terminal, not to one descriptor, so a speed set through the program's
    // own descriptor shows here.
    termios settings{};
    if (tcgetattr(slave, &settings) != 0)
        return 0;
    return SpeedToBaud(cfgetospeed(&settings));
}

#endif

}  // namespace tv::sim
