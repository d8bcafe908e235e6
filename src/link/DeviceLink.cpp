/*
 * Runs the command exchange with the device on top of the port and the Qt event loop. Timer_serial
 * reads the port and routes the text to ReplyBuffer or the output page, while overtime_timer
 * counts ReplyTicksLeft down. Waits keep the event loop going so that both timers run inside them,
 * and search ReplyBuffer after each step. Unless a wait reads the port itself, capture must be on
 * before the command is sent, or the pump drops the reply. A lost port or a stop request ends
 * waits, pauses and writes with an exception.
 */
#include "link/DeviceLink.h"

#include <algorithm>

#include "link/Delay.h"
#include "link/FindToken.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

namespace {

constexpr int PumpReadLimit = 32000;

// Holds the receive pump for a scope and gives it back as it was found.
class PumpHold {
public:
    explicit PumpHold(QTimer& pump) : pump_(pump), wasActive_(pump.isActive()) { pump_.stop(); }
    ~PumpHold()
    {
        if (wasActive_)
            pump_.start();
    }
    PumpHold(const PumpHold&) = delete;
    PumpHold& operator=(const PumpHold&) = delete;

private:
    QTimer& pump_;
    bool wasActive_;
};

}  // namespace

DeviceLink::DeviceLink(QObject* parent) : QObject(parent)
{
    // The parent does not come to own these members: they are destroyed before the QObject base
    // and leave its child list then, so nothing is deleted twice.
    ComPort1.setParent(this);
    ComPort1.setObjectName(QStringLiteral("ComPort1"));
    Timer_serial.setParent(this);
    Timer_serial.setObjectName(QStringLiteral("Timer_serial"));
    Timer_serial.setInterval(100);
    overtime_timer.setParent(this);
    overtime_timer.setObjectName(QStringLiteral("overtime_timer"));
    overtime_timer.setInterval(100);
    connect(&Timer_serial, &QTimer::timeout, this, &DeviceLink::Timer_serialTimer);
    connect(&overtime_timer, &QTimer::timeout, this, &DeviceLink::overtime_timerTimer);
    connect(&ComPort1, &ComPort::Lost, this, [this](const QString& reason) {
        Timer_serial.stop();
        Q_EMIT PortLost(QStringLiteral("The serial port %1 is no longer available and has been closed.\r\n"
                                     "Check the cable and the adapter, then connect again.\r\n(%2)")
                          .arg(ComPort1.Port(), reason));
    });
}

void DeviceLink::SetInterval(QTimer& timer, int ms)
{
    if (timer.interval() != ms)
        timer.setInterval(ms);
}

void DeviceLink::StartWaitState()
{
    if (overlay_)
        overlay_->start_WaitState();
}

void DeviceLink::StopWaitState()
{
    if (overlay_)
        overlay_->stop_WaitState();
}

void DeviceLink::BeginReplyCapture()
{
    SetInterval(Timer_serial, 100);
    ReplyBuffer.clear();
    ReplyCaptureActive = true;
}

void DeviceLink::EndReplyCapture()
{
    SetInterval(Timer_serial, 100);
    ReplyCaptureActive = false;
    ReplyBuffer.clear();
}

void DeviceLink::AppendReply(std::string_view chunk)
{
    ReplyBuffer.append(chunk);
    // At 1048577 bytes the first 983041 go and the newest 65536 stay. During a wait nothing is
    // cut, since the token may lie in the older part.
    if (waitDepth_ == 0 && ReplyBuffer.size() > ReplyBufferLimit)
        ReplyBuffer.erase(0, ReplyBuffer.size() - ReplyBufferKeep);
}

void DeviceLink::Timer_serialTimer()
{
    if (canCapture_ && canCapture_->isActive())
        Timer_serial.stop();
    const std::string chunk = ComPort1.Read(PumpReadLimit);
    // The port is read even with capture off, so such text is dropped here and does not turn up in
    // a later capture.
    if (chunk.empty() || !ReplyCaptureActive)
        return;
    switch (route_ ? route_->OutputState() : OutputRoute::State::OtherPage) {
    case OutputRoute::State::DisplayRunning:
        ReplyBuffer += chunk;
        SetInterval(Timer_serial, 100);
        route_->AppendOutput(chunk);
        ReplyBuffer.clear();
        break;
    case OutputRoute::State::DisplayStopped:
        ReplyBuffer.clear();
        break;
    case OutputRoute::State::OtherPage:
        AppendReply(chunk);
        break;
    }
}

void DeviceLink::TakeArrived()
{
    if ((canCapture_ && canCapture_->isActive()) || !ComPort1.Connected())
        return;
    Timer_serialTimer();
}

void DeviceLink::overtime_timerTimer()
{
    if (ReplyTicksLeft > 0)
        --ReplyTicksLeft;
    else
        overtime_timer.stop();
}

void DeviceLink::ThrowIfLost() const
{
    // The lost port comes first: when a stop was asked for as well, the caller gets PortLostError.
    if (ComPort1.WasLost())
        throw PortLostError();
    if (stopRequested_)
        throw OperationStopped();
}

void DeviceLink::SendDeviceCommand(std::string_view text)
{
    ThrowIfLost();
    // Keeps unread text of an earlier exchange from passing as this command's reply. Output not
    // yet sent goes too, so earlier bytes that must arrive need WaitUntilSent first.
    ComPort1.Purge();
    std::string line(text);
    line += CommandEnd;
    ComPort1.Write(line);
    ProcessMessages();
    ThrowIfLost();
}

void DeviceLink::WriteRaw(std::string_view bytes)
{
    ThrowIfLost();
    ComPort1.Write(bytes);
}

void DeviceLink::WaitUntilSent(std::size_t bytes, const QElapsedTimer& written)
{
    const int rate = std::max(ComPort1.BaudRate(), 1);
    // Ten bits a byte (start, eight data, stop), rounded up, plus 1 ms: 12 bytes at 9600 take 12.5
    // ms, which gives 13 + 1 = 14.
    const qint64 lineMs = (static_cast<qint64>(bytes) * 10 * 1000 + rate - 1) / rate + 1;
    // A line held by flow control never empties: the guard keeps the caller going.
    QElapsedTimer guard;
    guard.start();
    while (ComPort1.UnsentBytes() > 0 && guard.elapsed() < 1000 + lineMs)
        Pause(1);
    // An empty queue does not prove the bytes are out, as an adapter may still hold them, so the
    // rest of the line time is waited out.
    if (const qint64 left = lineMs - written.elapsed(); left > 0)
        Pause(static_cast<int>(left));
}

void DeviceLink::WriteLogModeExit()
{
    QElapsedTimer written;
    written.start();
    WriteRaw(FmsControlFrame);
    WaitUntilSent(FmsControlFrame.size(), written);
}

void DeviceLink::Pause(int ms)
{
    ThrowIfLost();
    Delay(ms, [this] { return WaitBroken(); });
    ThrowIfLost();
}

int DeviceLink::Wait(const std::function<bool(std::string_view reply)>& done, int timeoutMs,
                     bool clear, bool readPortItself)
{
    ThrowIfLost();
    // Whole ticks only: 500 ms gives 5, while less than 100 ms gives 0, which skips the loop and
    // returns 0. If the timer is already running, its first tick may come early and shorten the
    // wait by up to about a tick.
    ReplyTicksLeft = timeoutMs / 100;
    if (!overtime_timer.isActive())
        overtime_timer.start();
    ProcessMessages();
    ++waitDepth_;
    ScopeExit leave([this] { --waitDepth_; });
    int result = 0;
    while (ReplyTicksLeft > 0) {
        Delay(10, [this] { return WaitBroken(); });
        ThrowIfLost();
        if (readPortItself)
            ReplyBuffer += ComPort1.Read(PumpReadLimit);
        // Also checked when the last tick ran out during the delay. Text already in the buffer
        // before the wait counts as well.
        if (done(ReplyBuffer)) {
            result = 1;
            Session.DeviceAnswered();
            // The token may arrive ahead of the rest of its reply; this gives the remainder time
            // to reach the buffer the caller will read.
            if (!clear)
                Pause(100);
            break;
        }
    }
    // Done after a timeout too; without `clear` the caller finds whatever did arrive.
    if (clear)
        ReplyBuffer.clear();
    return result;
}

namespace {

std::function<bool(std::string_view)> Holds(std::string_view token)
{
    // Only a view is captured, so the token's text must outlive the returned function.
    return [token](std::string_view reply) { return ContainsToken(reply, token); };
}

}  // namespace

int DeviceLink::WaitForReply(std::string_view token, int timeoutMs)
{
    return Wait(Holds(token), timeoutMs, false, false);
}

int DeviceLink::WaitForReplyAndClear(std::string_view token, int timeoutMs)
{
    return Wait(Holds(token), timeoutMs, true, false);
}

int DeviceLink::WaitForReplyUntil(const std::function<bool(std::string_view reply)>& done,
                                  int timeoutMs)
{
    return Wait(done, timeoutMs, false, false);
}

// The pump cannot be relied on to bring these replies: it may run every 500 ms, capture may be
// off, and on the RS232 Output page it drops text while the display is stopped. So the wait reads
// the port itself, with the pump held, and empties the buffer afterwards as the plain wait does.
int DeviceLink::WaitForOwnReply(std::string_view token, int timeoutMs)
{
    PumpHold hold(Timer_serial);
    return Wait(Holds(token), timeoutMs, true, true);
}

bool DeviceLink::SwitchToFmsMode()
{
    StartWaitState();
    ScopeExit stop([this] { StopWaitState(); });
    SetInterval(Timer_serial, 500);
    // Empties the buffer before the command goes out, so that an older confirmation cannot be
    // taken for this one. Capture stays on after the return.
    BeginReplyCapture();
    SendDeviceCommand(command::Fms);
    return WaitForOwnReply(token::FmsMode, 500) == 1;
}

}  // namespace tv
