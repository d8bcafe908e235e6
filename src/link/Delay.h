#pragma once

namespace tv {

// Waits at least `ms` milliseconds while the GUI stays alive: every timer and, unless its window
// is disabled, user input runs inside. Messages are processed at least once, also for ms <= 0.
// Sleeps between events instead of spinning. Returns the milliseconds that elapsed.
int Delay(int ms);

// Processes the pending messages once, without waiting.
void ProcessMessages();

}  // namespace tv
