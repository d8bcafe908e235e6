#pragma once
// A request to end that comes from outside the window: a polite kill (SIGTERM), a terminal that
// hung up or a logout (SIGHUP), Ctrl-C in the terminal that started it (SIGINT).
namespace tv {

class TForm1;

// Catches those signals from now on; one that arrives before a window listens waits for it, so
// that a request during start-up is not lost. Nothing where the system sends a window no such
// signals (Windows).
void HoldEndSignals();

// From now on such a request runs form1's EndProgram on its event loop, for as long as form1
// lives; afterwards the signals end the process as the system's default does.
void EndOnSignals(TForm1& form1);

}  // namespace tv
