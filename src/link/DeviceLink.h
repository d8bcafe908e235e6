#pragma once
// The device link of the main window: the port, the reply buffer and its capture flag, the receive
// pump, the tick counter of the waits, and the command exchange built on them.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "link/ComPort.h"
#include "link/PortSession.h"

namespace tv {

// The "PLEASE WAIT ..." overlay as the link sees it.
class WaitOverlay {
public:
    virtual ~WaitOverlay() = default;
    virtual void start_WaitState() = 0;
    virtual void stop_WaitState() = 0;
    // A Stop button for an operation the user may end; `stop` runs when it is pressed.
    virtual void OfferStop(std::function<void()> stop) { (void)stop; }
    virtual void WithdrawStop() {}
    // A line under the wait text saying how far a long operation has come; empty removes it.
    virtual void ShowProgressLine(const QString& line) { (void)line; }
};

// The RS232 Output page as the receive pump sees it; the link knows no pages.
class OutputRoute {
public:
    enum class State { OtherPage, DisplayStopped, DisplayRunning };
    virtual ~OutputRoute() = default;
    virtual State OutputState() const = 0;
    virtual void AppendOutput(std::string_view chunk) = 0;
};

// Thrown by the link's waits, pauses and writes once the port has gone away: the exchange ends at
// once instead of running on against a closed port. The loss itself is reported by PortLost.
class PortLostError : public std::runtime_error {
public:
    PortLostError() : std::runtime_error("The serial port is no longer available.") {}
};

// Thrown by the same waits, pauses and writes once the user has asked the running operation to
// stop: it ends where it stands, and OperationRunner turns it into its result.
class OperationStopped : public std::runtime_error {
public:
    OperationStopped() : std::runtime_error("The operation was stopped.") {}
};

// Runs an exchange with the device; a lost port ends it quietly, as its message is shown already.
// False when the port was lost.
template <typename Exchange>
bool RunExchange(Exchange&& exchange)
{
    try {
        exchange();
        return true;
    } catch (const PortLostError&) {
        return false;
    }
}

class DeviceLink : public QObject {
    Q_OBJECT
public:
    explicit DeviceLink(QObject* parent = nullptr);

    void SetOverlay(WaitOverlay* overlay) { overlay_ = overlay; }
    void SetOutputRoute(OutputRoute* route) { route_ = route; }
    // The CAN stream decoder's timer: while it runs the pump stands aside.
    void SetCanCaptureTimer(QTimer* timer) { canCapture_ = timer; }

    ComPort ComPort1;
    std::string ReplyBuffer;
    bool ReplyCaptureActive = false;
    int ReplyTicksLeft = 0;
    QTimer Timer_serial;
    QTimer overtime_timer;
    // Opens, closes and re-rates ComPort1, with the pump.
    PortSession Session{*this};

    // While capture is left on and nobody clears the buffer, it is cut back to its newest
    // ReplyBufferKeep bytes once it passes ReplyBufferLimit, but never while a wait searches it.
    static constexpr std::size_t ReplyBufferLimit = 1024 * 1024;
    static constexpr std::size_t ReplyBufferKeep = 64 * 1024;

    void BeginReplyCapture();
    void EndReplyCapture();
    // One read of the receive pump, now: what has arrived goes where the pump's next tick would
    // take it. Nothing while the CAN stream decoder reads the port.
    void TakeArrived();

    // Discards unread input, writes text and CR LF, processes messages once.
    void SendDeviceCommand(std::string_view text);
    // Writes the bytes exactly as they are.
    void WriteRaw(std::string_view bytes);
    // Waits until `bytes` written since `written` started have left the port, at least their time
    // on the line at the port's rate; a line held by flow control gives up after a second.
    void WaitUntilSent(std::size_t bytes, const QElapsedTimer& written);
    // The LOG-mode exit frame, waited out onto the line, for a device that may still stream from
    // an earlier connection; the caller gives it time to change modes.
    void WriteLogModeExit();
    // Delay that ends at once, with PortLostError, when the port is lost, or with
    // OperationStopped when the user stops the operation.
    void Pause(int ms);
    // PortLostError when the port went away and has not been opened since; OperationStopped when
    // a stop was asked for.
    void ThrowIfLost() const;
    // True when a wait should end now: the port is lost or a stop was asked for.
    bool WaitBroken() const { return ComPort1.WasLost() || stopRequested_; }

    // The user's stop of the running operation, set by OperationRunner: from then on every wait,
    // pause and write ends with OperationStopped, until the runner clears it.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }
    void ClearStop()
    {
        stopRequested_ = false;
        stopRefusal_.clear();
    }
    // From here on the running operation must not be stopped; `why` tells the user so.
    void RefuseStop(std::string why) { stopRefusal_ = std::move(why); }
    const std::string& StopRefusal() const { return stopRefusal_; }

    // 1 when token showed up in ReplyBuffer within timeoutMs (counted in 100 ms ticks), else 0.
    int WaitForReply(std::string_view token, int timeoutMs);
    int WaitForReplyAndClear(std::string_view token, int timeoutMs);
    // WaitForReply for a reply that is complete when `done(ReplyBuffer)` holds.
    int WaitForReplyUntil(const std::function<bool(std::string_view reply)>& done, int timeoutMs);

    // Session.RestoreFmsMode: the device back towards FMS Mode, out of LOG mode too.
    FmsRestore RestoreFmsMode() { return Session.RestoreFmsMode(); }
    // Entering the RS232 Output page: "#FMS" and its confirmation; true when confirmed.
    bool SwitchToFmsMode();

    // Stops the CAN stream decoder, if one runs.
    void StopCanDecoder()
    {
        if (canCapture_)
            canCapture_->stop();
    }

    // Sets a timer's interval only when it differs, so that an unchanged interval keeps its phase.
    static void SetInterval(QTimer& timer, int ms);

Q_SIGNALS:
    // The port went away while open; `message` says so in plain words. The port is closed.
    void PortLost(const QString& message);
    // Session.Rate() changed.
    void RateChanged(int rate);
    // Session.SilentAtRate() changed.
    void SilenceChanged();

private:
    friend class PortSession;

    void Timer_serialTimer();
    void overtime_timerTimer();
    void AppendReply(std::string_view chunk);
    int Wait(const std::function<bool(std::string_view reply)>& done, int timeoutMs, bool clear,
             bool readPortItself);
    int WaitForOwnReply(std::string_view token, int timeoutMs);
    void StartWaitState();
    void StopWaitState();

    WaitOverlay* overlay_ = nullptr;
    OutputRoute* route_ = nullptr;
    QTimer* canCapture_ = nullptr;
    int waitDepth_ = 0;
    bool stopRequested_ = false;
    std::string stopRefusal_;
};

}  // namespace tv
