#include "cli/Interrupt.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdio>

#include "cli/Platform.h"

namespace tv::cli {

namespace {

bool caught = false;
std::atomic<bool> requested{false};
const char* interruptNote = nullptr;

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
        });
    }
    // A closed terminal hangs up: the command still ends as Ctrl-C ends it.
    CatchEndSignals(OnSignal);
}

void SetInterruptNote(const char* note)
{
    interruptNote = note;
}

bool InterruptRequested()
{
    return requested;
}

}  // namespace tv::cli
