#pragma once
// The command line's calls to the operating system outside Qt, for POSIX and for Windows.
namespace tv::cli {

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// A self-pipe that wakes the event loop from a signal handler. OpenWakePipe returns the
// descriptor to watch for reading, or -1 where there is none (Windows: the waits' own timers
// notice the flag instead).
int OpenWakePipe();
// Async-signal-safe.
void WakeFromSignal();
void DrainWakePipe();

// Calls `handler` on Ctrl-C, on a request to end, and (POSIX) when the terminal hangs up or the
// reader of the output goes away.
void CatchEndSignals(void (*handler)(int));

}  // namespace tv::cli
