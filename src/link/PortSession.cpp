/*
 * Opens and closes the link's port, brings the device back to FMS mode and searches ports and
 * rates for a device. Two rates are kept apart: rate_ is the user's, set by Open, while SetRate
 * changes only the port's, as probing does. Timer_serial, the pump, runs while a session is open
 * and is held during a search, because the probes read their replies straight from the port.
 * Exchanges that may lose the port run inside RunExchange, and scope guards put the state back on
 * every way out.
 */
#include "link/PortSession.h"

#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/FindToken.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

QString search_text::Detected(int rate, const QString& port)
{
    return QStringLiteral("Baud rate : %1 bps\r\non port : %2").arg(rate).arg(port);
}

// A null `entry` keeps the port set before, and a `rate` of 0 or less keeps the rate. The new rate
// is stored and announced even if the port then fails to open.
bool PortSession::Open(const PortEntry* entry, int rate, Settle settle)
{
    Close();
    if (entry)
        link_.ComPort1.SetPort(entry->name, entry->location);
    if (rate > 0) {
        link_.ComPort1.SetBaudRate(rate);
        if (rate != rate_) {
            rate_ = rate;
            Q_EMIT link_.RateChanged(rate_);
        }
    }
    if (settle == Settle::Pause)
        Delay(100);
    else if (settle == Settle::PauseWithoutInput)
        DelayWithoutInput(100);
    if (!link_.ComPort1.Open())
        return false;
    link_.Timer_serial.start();
    return true;
}

bool PortSession::Open(const QString& name, const QString& location, int rate)
{
    const PortEntry entry{name, location, {}, {}};
    return Open(&entry, rate);
}

void PortSession::Close()
{
    // Purged while the port is still open, then the pump is stopped before the port goes away.
    link_.ComPort1.Purge();
    link_.Timer_serial.stop();
    link_.ComPort1.Close();
    NoteSilence(0);
}

void PortSession::NoteSilence(int rate)
{
    // Only a change is announced, so callers may report the same state repeatedly; 0 stands for no
    // silence.
    if (rate == silentAt_)
        return;
    silentAt_ = rate;
    Q_EMIT link_.SilenceChanged();
}

void PortSession::SetRate(int rate)
{
    link_.ComPort1.SetBaudRate(rate);
}

QString PortSession::CannotOpenText() const
{
    QString text = QStringLiteral("Cannot open this serial port.");
    const QString reason = link_.ComPort1.LastError();
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}

void PortSession::Goodbye()
{
    for (int frame = 0; frame < 2; ++frame) {
        link_.WriteRaw(FmsControlFrame);
        link_.Pause(300);
    }
}

void PortSession::Disconnect()
{
    link_.StopCanDecoder();
    link_.Timer_serial.stop();
    // The result is not looked at: Close follows whether or not the goodbye got through.
    RunExchange([this] { Goodbye(); });
    Close();
}

// Tries the FMS command first. Without its reply, it sends the control frame and asks for the
// configuration; a version in the answer shows a device that is listening, which is then reset.
// During a search neither the user's rate nor the silence mark is touched, since the port is at a
// trial rate.
FmsRestore PortSession::RestoreFmsMode()
{
    DeviceLink& link = link_;
    if (!link.ComPort1.Connected())
        return FmsRestore::PortClosed;
    // After an upload the port stays at the bootloader's rate until the Update page gives it
    // back; the device talks at the user's.
    if (!searching_ && link.ComPort1.BaudRate() != rate_)
        BackToRate();
    // Taken after the possible return to the user's rate, so that the SetRate below puts back the
    // right one.
    const int rate = link.ComPort1.BaudRate();
    link.StartWaitState();
    // Ends the wait state on the early return too, and when a wait is broken off by an exception.
    ScopeExit stop([&link] { link.StopWaitState(); });
    DeviceLink::SetInterval(link.Timer_serial, 500);
    link.SendDeviceCommand(command::Fms);
    if (link.WaitForOwnReply(token::FmsMode, 200) == 1)
        return FmsRestore::Confirmed;
    link.Pause(100);
    link.WriteRaw(FmsControlFrame);
    link.Pause(300);
    link.SendDeviceCommand(command::Cfg);
    FmsRestore found = FmsRestore::Unanswered;
    if (link.WaitForOwnReply(token::Version, 500) == 1) {
        link.SendDeviceCommand(command::Reset);
        link.Pause(100);
        found = FmsRestore::Restarted;
    }
    link.ComPort1.Purge();
    SetRate(rate);
    // The connection stands; the status bar says that nothing answered at this rate.
    if (!searching_)
        NoteSilence(found == FmsRestore::Unanswered ? rate : 0);
    return found;
}

// Takes about a second. The purge comes first so that bytes received at the previous rate cannot
// pass for an answer at this one. It reads the port directly, so the pump must be stopped.
bool PortSession::ProbeDevice()
{
    link_.ComPort1.Purge();
    ProcessMessages();
    link_.Pause(500);
    link_.SendDeviceCommand(command::Cfg);
    ProcessMessages();
    link_.Pause(500);
    return ContainsToken(link_.ComPort1.Read(3000), token::Version);
}

// Returns the 1-based place of the rate in UartRates, so 3 means UartRates[2]. 0 means closed,
// stopped or nothing found; only a stop also sets result.stopped.
int PortSession::AutoDetectBaudRate(const SearchStep& port, SearchResult& result,
                                    const std::function<void(const SearchStep&)>& progress,
                                    const std::function<bool()>& stop,
                                    const std::function<void()>& found)
{
    if (!link_.ComPort1.Connected())
        return 0;
    const int remembered = link_.ComPort1.BaudRate();
    // Found or not, even when the port is lost: the port goes back to the rate it had.
    ScopeExit restore([&] { SetRate(remembered); });
    link_.EndReplyCapture();
    for (int code = 1; code <= 7; ++code) {
        if (stop && stop()) {
            result.stopped = true;
            return 0;
        }
        // The copy keeps the port's row, total and name; only the rate differs from step to step.
        SearchStep step = port;
        step.rate = UartRates[code - 1];
        if (progress)
            progress(step);
        SetRate(step.rate);
        link_.WriteLogModeExit();
        if (ProbeDevice()) {
            // The probe's "#CFG" left it in configuration mode, where it sends nothing.
            RestoreFmsMode();
            // Called while the port is still open at the rate found; the guard puts the old rate
            // back only after the return.
            if (found)
                found();
            return code;
        }
    }
    return 0;
}

SearchResult PortSession::Search(const QList<PortEntry>& entries,
                                 const std::function<void(const SearchStep&)>& progress,
                                 const std::function<bool()>& stop,
                                 const std::function<void()>& found)
{
    SearchResult result;
    searching_ = true;
    // Guards run in reverse order: the port is closed first, then the pump restarted, and the
    // search mark cleared last.
    ScopeExit searched([&] { searching_ = false; });
    // A running pump would take the probes' replies away: it is held for the search.
    const bool pumpWasRunning = link_.Timer_serial.isActive();
    link_.Timer_serial.stop();
    link_.ComPort1.Close();
    NoteSilence(0);
    ScopeExit givePumpBack([&] {
        if (pumpWasRunning)
            link_.Timer_serial.start();
    });
    // Found, not found or stopped by the user: the search leaves every port closed.
    ScopeExit closePort([&] { link_.ComPort1.Close(); });
    for (int row = 0; row < entries.size(); ++row) {
        if (stop && stop()) {
            result.stopped = true;
            break;
        }
        const PortEntry& entry = entries[row];
        link_.ComPort1.SetPort(entry.name, entry.location);
        if (!link_.ComPort1.Open())
            continue;
        // Counts from 1 for display: the second of three entries gives 2 and 3. The rate is filled
        // in for each probe.
        const SearchStep port{row + 1, static_cast<int>(entries.size()), entry.name, 0};
        int code = 0;
        // False means the port was lost on the way. The search goes on with the next entry, and
        // `lost` stays set even if a device is found later.
        if (!RunExchange([&] { code = AutoDetectBaudRate(port, result, progress, stop, found); })) {
            // Closed already; it stays marked lost for `stop` to see.
            result.lost = true;
            continue;
        }
        link_.ComPort1.Close();
        // `entry` is the 0-based index into `entries`, unlike the row shown in the progress.
        if (code > 0) {
            result.entry = row;
            result.rateCode = code;
            break;
        }
        // The stop came inside the rate loop, which can only return 0, so the remaining ports are
        // skipped here.
        if (result.stopped)
            break;
    }
    return result;
}

}  // namespace tv
