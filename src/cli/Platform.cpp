/*
 * Tells whether the standard streams are terminals, and lets a signal handler wake a waiting event
 * loop. On POSIX, OpenWakePipe has to succeed before a handler that calls WakeFromSignal is
 * installed: the handler's byte makes the read end readable, and DrainWakePipe empties it again.
 * On Windows there is no pipe, so the wake and drain calls do nothing.
 */
#include "cli/Platform.h"

#include <csignal>
#include <cstdio>
#include <initializer_list>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tv::cli {

#ifdef _WIN32

bool StandardInputIsTerminal()
{
    return ::_isatty(::_fileno(stdin)) != 0;
}

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

int OpenWakePipe()
{
    return -1;
}

void WakeFromSignal() {}

void DrainWakePipe() {}

void CatchEndSignals(void (*handler)(int))
{
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, handler);
}

#else

namespace {

int wakePipe[2] = {-1, -1};

}  // namespace

bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

int OpenWakePipe()
{
    // A second call returns the pipe already open, so the handler and the watcher keep sharing one
    // pair.
    if (wakePipe[0] >= 0)
        return wakePipe[0];
    if (::pipe(wakePipe) != 0)
        return -1;
    // Both ends must not block: a full pipe then fails the write instead of hanging the signal
    // handler, and the drain loop ends once the pipe is empty.
    for (int fd : wakePipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return wakePipe[0];
}

void WakeFromSignal()
{
    const char byte = 1;
    // Nothing to do on failure: the caller's flag is set, and the wait's own timer wakes it.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

void DrainWakePipe()
{
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void CatchEndSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signal, &action, nullptr);
}

#endif

}  // namespace tv::cli
