#include "cli/Interrupt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>
#include <utility>

#include "cli/Platform.h"
#include "link/OperationRunner.h"

namespace tv::cli {

namespace {

bool caught = false;
std::atomic<bool> requested{false};
const char* interruptNote = nullptr;
std::function<void()> interruptAction;

extern "C" void OnSignal(int)
{
    requested = true;
    WakeFromSignal();
}

}  // namespace

void CatchInterrupts()
{
    if (caught)
        return;
    const int wakeFd = OpenWakePipe();
#ifndef _WIN32
    if (wakeFd < 0)
        return;
#endif
    caught = true;
    if (wakeFd >= 0) {
        auto* notifier =
            new QSocketNotifier(wakeFd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            DrainWakePipe();
            if (interruptNote) {
                std::fputs(interruptNote, stderr);
                std::fputs("\n", stderr);
            }
            if (std::function<void()> action = interruptAction)
                action();
        });
    }
    // A closed terminal hangs up, and a reader that stops early (`log | head`) closes the pipe:
    // the command still ends as Ctrl-C ends it, and its writes to the closed pipe fail quietly.
    CatchEndSignals(OnSignal);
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
