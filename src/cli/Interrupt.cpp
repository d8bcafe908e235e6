#include "cli/Interrupt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "link/OperationRunner.h"

namespace tv::cli {

namespace {

int wakePipe[2] = {-1, -1};
std::atomic<bool> requested{false};
const char* interruptNote = nullptr;
std::function<void()> interruptAction;

extern "C" void OnSignal(int)
{
    requested = true;
    const char byte = 1;
    // Nothing to do on failure: the flag is set, and the wait's own timer wakes it.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

}  // namespace

void CatchInterrupts()
{
    if (wakePipe[0] >= 0)
        return;
    if (::pipe(wakePipe) != 0)
        return;
    for (int fd : wakePipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
        }
        if (interruptNote) {
            std::fputs(interruptNote, stderr);
            std::fputs("\n", stderr);
        }
        if (std::function<void()> action = interruptAction)
            action();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal hangs up, and a reader that stops early (`log | head`) closes the pipe:
    // the command still ends as Ctrl-C ends it, and its writes to the closed pipe fail quietly.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(signal, &action, nullptr);
}

void SetInterruptNote(const char* note)
{
    interruptNote = note;
}

void SetInterruptAction(std::function<void()> action)
{
    interruptAction = std::move(action);
}

StopOnInterrupt::StopOnInterrupt(OperationRunner& runner)
{
    CatchInterrupts();
    SetInterruptAction([&runner] { runner.RequestStop(); });
}

StopOnInterrupt::~StopOnInterrupt()
{
    SetInterruptAction(nullptr);
}

bool InterruptRequested()
{
    return requested;
}

}  // namespace tv::cli
