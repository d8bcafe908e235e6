#pragma once
// Ctrl-C for the command line: SIGINT, SIGTERM, SIGHUP and SIGPIPE only raise a flag (through a
// self-pipe, so that a wait in progress wakes at once); the command decides how to stop cleanly.
#include <functional>
#include <memory>

class QObject;

namespace tv {
class OperationRunner;
}

namespace tv::cli {

// Installs the handlers; needs the application object, and is called from its thread. Safe to
// call more than once.
void CatchInterrupts();
// True once an interrupt arrived.
bool InterruptRequested();
// A line printed on standard error when an interrupt arrives, for a command that does not stop.
void SetInterruptNote(const char* note);

// Run, on the event loop, when an interrupt arrives: the stop of the running operation. Null
// removes it.
void SetInterruptAction(std::function<void()> action);

// Ctrl-C stops `runner`'s operation while this lives, in whichever thread it runs: the stop is
// carried to that thread's event loop, where the operation's waits take it. Several may live at
// once (one a port); an interrupt stops them all. One that comes to life after the interrupt
// stops its operation at the operation's first wait.
class StopOnInterrupt {
public:
    explicit StopOnInterrupt(OperationRunner& runner);
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    std::unique_ptr<QObject> context_;  // in the thread of the operation
    std::function<void()> stop_;
};

}  // namespace tv::cli
