#pragma once
#include <functional>

namespace tv {

// Waits at least `ms` milliseconds while the GUI stays alive: every timer and, unless its window
// is disabled, user input runs inside. Messages are processed at least once, also for ms <= 0.
// Sleeps between events instead of spinning. Returns the milliseconds that elapsed.
int Delay(int ms);
// The same, but returns as soon as `stop` holds after an event was processed.
int Delay(int ms, const std::function<bool()>& stop);

// The same, but user input waits until it returns: for a pause inside the handling of a click or
// a key, where input handled within the pause would be cut off from the press that started it
// (a button's release handled before its press is a click lost).
int DelayWithoutInput(int ms);

// Processes the pending messages once, without waiting.
void ProcessMessages();

// True while a Delay or ProcessMessages runs further up the stack: some sequence is waiting for
// the device, and a window closed now would pull the ground from under it.
bool InsideWait();

}  // namespace tv
