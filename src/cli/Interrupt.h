#pragma once
// Ctrl-C for the command line: SIGINT, SIGTERM, SIGHUP and SIGPIPE only raise a flag (through a
// self-pipe, so that a wait in progress wakes at once); the command decides how to stop cleanly.
namespace tv::cli {

// Installs the handlers; needs the application object. Safe to call more than once.
void CatchInterrupts();
// True once an interrupt arrived.
bool InterruptRequested();
// A line printed on standard error when an interrupt arrives, for a command that does not stop.
void SetInterruptNote(const char* note);

}  // namespace tv::cli
