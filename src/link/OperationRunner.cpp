/*
 * Runs one device operation at a time and turns a stop or a lost port into an ordinary result. Run
 * brackets the operation with Begin and End, which callers with longer-lived work call themselves.
 * RequestStop only sets flags and calls the hook; the operation ends when its next link wait or
 * write throws, or when the hook ends it.
 */
#include "link/OperationRunner.h"

#include "link/DeviceLink.h"
#include "link/ScopeExit.h"

#include <utility>

namespace tv {

OperationRunner::OperationRunner(DeviceLink* link, WaitOverlay* overlay)
    : link_(link), overlay_(overlay)
{
}

std::string StoppedText(std::string_view name)
{
    return std::string(name) + " was stopped by the user.";
}

OperationResult OperationRunner::Run(std::string_view name, Stoppable stoppable,
                                     const std::function<OperationResult()>& operation,
                                     Overlay overlay)
{
    if (!Begin(stoppable, overlay))
        return OperationResult::Failed(Outcome::Busy, BusyMessage, ReportKind::Warning);
    // Set up only after Begin succeeded, so a refused call cannot end the operation that is
    // already running.
    ScopeExit end([this] { End(); });
    try {
        OperationResult result = operation();
        if (result.outcome == Outcome::Stopped && result.message.empty())
            result.message = StoppedText(name);
        return result;
    } catch (const OperationStopped&) {
        return OperationResult::Failed(Outcome::Stopped, StoppedText(name), ReportKind::Information);
    } catch (const PortLostError& lost) {
        return OperationResult::Failed(Outcome::PortLost, {}, ReportKind::Error, lost.what());
    }
}

bool OperationRunner::Begin(Stoppable stoppable, Overlay overlay, std::function<void()> stop)
{
    if (running_)
        return false;
    running_ = true;
    stopRequested_ = false;
    StopHook = std::move(stop);
    if (link_)
        link_->ClearStop();
    // Remembered for the whole operation, so a SetOverlay in between cannot make End close a
    // different overlay.
    shown_ = overlay == Overlay::Shown ? overlay_ : nullptr;
    if (shown_) {
        shown_->start_WaitState();
        if (stoppable == Stoppable::Yes)
            shown_->OfferStop([this] { RequestStop(); });
    }
    return true;
}

void OperationRunner::End()
{
    if (!running_)
        return;
    if (link_)
        link_->ClearStop();
    StopHook = nullptr;
    if (WaitOverlay* shown = std::exchange(shown_, nullptr)) {
        shown->WithdrawStop();
        shown->ShowProgressLine(QString());
        shown->stop_WaitState();
    }
    // Cleared last, so a Begin called from within the overlay's calls above is still refused.
    running_ = false;
    stopRequested_ = false;
}

void OperationRunner::RequestStop()
{
    if (!running_ || stopRequested_)
        return;
    if (link_ && !link_->StopRefusal().empty()) {
        if (StopRefused)
            StopRefused(link_->StopRefusal());
        return;
    }
    stopRequested_ = true;
    if (shown_)
        shown_->WithdrawStop();
    if (link_)
        link_->RequestStop();
    // Runs a copy, because the hook may call End, which resets StopHook while it would still be
    // executing.
    if (std::function<void()> stop = StopHook)
        stop();
}

void OperationRunner::ShowProgress(const QString& line)
{
    if (shown_)
        shown_->ShowProgressLine(line);
}

}  // namespace tv
