#pragma once
// One device operation at a time. The runner refuses a second operation while one runs, holds the
// "PLEASE WAIT ..." overlay for the operation's length, offers the overlay's Stop button for the
// operations that may take long and carries the user's stop into the link's waits.
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "ops/OperationResult.h"

namespace tv {

class DeviceLink;
class WaitOverlay;

enum class Stoppable { No, Yes };
enum class Overlay { Shown, Hidden };

class OperationRunner {
public:
    // Either may be null: no link to stop (a web request), no window to hold (the command line).
    OperationRunner(DeviceLink* link, WaitOverlay* overlay);

    // Runs `operation` and returns how it ended. While another runs: BusyMessage at once, and
    // `operation` is not called. A stop or a lost port that ends it is turned into its result;
    // the lost port's own message has been shown already, so that result has none.
    OperationResult Run(std::string_view name, Stoppable stoppable,
                        const std::function<OperationResult()>& operation,
                        Overlay overlay = Overlay::Shown);

    // For an operation that goes on after its caller returns (a web download): Begin marks it
    // running, under the overlay when asked, and End when it has finished. False, with nothing
    // begun, while another runs. A stop runs `stop`, which must make the operation end soon.
    bool Begin(Stoppable stoppable, Overlay overlay, std::function<void()> stop = nullptr);
    void End();

    void SetOverlay(WaitOverlay* overlay) { overlay_ = overlay; }
    bool Running() const { return running_; }
    // The user's stop (the overlay's button, Ctrl-C). Refused, with the reason told through
    // StopRefused, once the operation has said it must not be stopped; ignored when nothing runs.
    void RequestStop();
    bool StopRequested() const { return stopRequested_; }
    // A line on the overlay saying how far the operation has come, until the next one or the end.
    void ShowProgress(const QString& line);

    // Told when a stop is refused: the operation's reason, shown in a box by the window.
    std::function<void(std::string_view reason)> StopRefused;
    // Asked by a stop that has no link to break into (a web request): ends what runs.
    std::function<void()> StopHook;

private:
    DeviceLink* link_;
    WaitOverlay* overlay_;
    WaitOverlay* shown_ = nullptr;
    bool running_ = false;
    bool stopRequested_ = false;
};

// "<name> was stopped by the user.": the message of a stopped operation.
std::string StoppedText(std::string_view name);

}  // namespace tv
