#pragma once
// The core's few questions to the operating system, answered for POSIX and for Windows.
#include <filesystem>
#include <initializer_list>

namespace tv {

// True when this process may create files in the existing folder `folder`.
bool FolderAllowsWriting(const std::filesystem::path& folder);

// The requests to end that a program may catch, as far as the system has them: Ctrl-C, a polite
// kill, a terminal that hung up, a reader of the output that went away. Windows has the first
// two.
enum class EndSignal { Interrupt, Terminate, HangUp, BrokenPipe };

// A self-pipe that wakes an event loop from a signal handler. OpenWakePipe returns the descriptor
// to watch for reading (the same one on every call), or -1 where there is none (Windows).
int OpenWakePipe();
// Async-signal-safe.
void WakeFromSignal();
void DrainWakePipe();

// Calls `handler` on each of `signals` the system has; ReleaseEndSignals gives them back to the
// system's default.
void CatchEndSignals(void (*handler)(int), std::initializer_list<EndSignal> signals);
void ReleaseEndSignals(std::initializer_list<EndSignal> signals);

}  // namespace tv
