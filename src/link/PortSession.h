#pragma once
// The one owner of the port's state: opening it at a port and rate with the receive pump, opening
// it again at another rate, closing it, the rate of the user's link, DISCONNECT's goodbye, the way
// back from LOG mode after a connect, and the search for the device over ports and rates.
// Everything else reads and writes through the open port and leaves opening, closing and its rate
// to this.
#include <QList>
#include <QString>
#include <functional>

#include "link/PortList.h"

namespace tv {

class DeviceLink;

// How RestoreFmsMode found the device.
enum class FmsRestore {
    PortClosed,
    Confirmed,   // it answered "#FMS"
    Restarted,   // it answered "#CFG" after the LOG-mode exit and was sent "#RESET"
    Unanswered,  // neither
};

// The texts of the search, shared by the window and the command line.
namespace search_text {
inline const QString NoPorts = QStringLiteral("No serial port exist !");
inline const QString Confirmation =
    QStringLiteral("Searching for FMS interface ...\r\nThis may take a few minutes.");
inline const QString NotDetected = QStringLiteral("No FMS inteface detected !");
QString Detected(int rate, const QString& port);
}  // namespace search_text

// One probe of the search about to start: port `port` of `ports` (counted from 1) at `rate`.
struct SearchStep {
    int port = 0;
    int ports = 0;
    QString name;
    int rate = 0;
};

struct SearchResult {
    int entry = -1;        // the index of the port the device answered on, -1 when none did
    int rateCode = 0;      // its rate's code 1..7 (the rate buttons' order), 0 when not found
    bool stopped = false;  // the stop predicate ended the search
    bool lost = false;     // a port went away during its probes
    bool Found() const { return entry >= 0; }
};

class PortSession {
public:
    explicit PortSession(DeviceLink& link) : link_(link) {}
    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    // Closes the port (what is unsent or unread is dropped), takes `entry` (null: the port stays
    // the one it was) and `rate` (0: unchanged), lets the line settle when asked, opens the port
    // and starts the receive pump. A rate given becomes the link's Rate(), opened or not. False
    // when it does not open: the port stays closed, the pump off, and CannotOpenText says why.
    enum class Settle { No, Pause, PauseWithoutInput };
    bool Open(const PortEntry* entry, int rate, Settle settle = Settle::No);
    bool Open(const QString& name, const QString& location, int rate);
    // The same port, opened again at `rate`.
    bool Reopen(int rate) { return Open(nullptr, rate); }
    // The port closed and the receive pump stopped.
    void Close();
    // Gives the port a rate of a sequence's own where it stands, open or closed (the bootloader's,
    // a probe's); the pump is left as it is, and so is Rate().
    void SetRate(int rate);
    // The rate of the user's link: the one the port was last opened at by a connection (CONNECT,
    // a rate or port change, following Set config's new rate, the command line's --baud). The
    // port dialog shows it; every sequence that gives the port back to the user goes to it.
    int Rate() const { return rate_; }
    // The port back at Rate(), where it stands.
    void BackToRate() { SetRate(rate_); }
    // The rate at which the device did not answer RestoreFmsMode on the user's link; 0 once it
    // answers a wait, or the port is opened or closed again.
    int SilentAtRate() const { return silentAt_; }
    // A wait found what it waited for: the device answers at the port's rate.
    void DeviceAnswered() { NoteSilence(0); }
    // "Cannot open this serial port." and, when known, why.
    QString CannotOpenText() const;

    // DISCONNECT's goodbye: the LOG-mode exit frame twice, each followed by 300 ms. A lost port
    // throws PortLostError.
    void Goodbye();
    // DISCONNECT: the CAN stream decoder and the pump stop, the goodbye goes out and the port
    // closes. A port lost during the goodbye is closed already; the rest still holds.
    void Disconnect();
    // Sends the device back towards FMS Mode, out of LOG mode too (after a connect, on closing,
    // after the search found it), at Rate() on the user's link (a port left at a rate of its own
    // is brought back first) and at the found rate in the search.
    FmsRestore RestoreFmsMode();

    // Asks the device at the port's current settings whether it is there ("#CFG", then "ver,").
    // Reads the port itself: the receive pump must not run meanwhile.
    bool ProbeDevice();
    // Searches every entry, first to last, at every rate: closes the port, holds the receive pump
    // for the search and gives it back as it was found; the port is closed at the end. `progress`
    // hears of each probe before it starts; `stop` is asked before each probe and each port, and
    // ends the search at once. Found, the device is sent back to FMS Mode (the probe left it in
    // configuration mode), then `found` runs with the port open at the found rate. A lost port
    // ends its own probes only; whether the search goes on is for `stop` to say.
    SearchResult Search(const QList<PortEntry>& entries,
                        const std::function<void(const SearchStep&)>& progress,
                        const std::function<bool()>& stop,
                        const std::function<void()>& found = {});
    // While a search runs, the open port is a probe's, not a connection the user made.
    bool Searching() const { return searching_; }

private:
    // The seven rates in ascending order on the open port, each after the LOG-mode exit frame (a
    // device still streaming in LOG mode hears nothing else; the probe's first pause gives it time
    // to change). The rate's code 1..7 when found, else 0; the port gets its earlier rate back.
    int AutoDetectBaudRate(const SearchStep& port, SearchResult& result,
                           const std::function<void(const SearchStep&)>& progress,
                           const std::function<bool()>& stop, const std::function<void()>& found);

    void NoteSilence(int rate);

    DeviceLink& link_;
    bool searching_ = false;
    int rate_ = 115200;  // the port's rate at start, the port dialog's first choice
    int silentAt_ = 0;
};

}  // namespace tv
