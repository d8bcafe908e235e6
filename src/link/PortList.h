#pragma once
// The ports the port dialog lists.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tv {

struct PortEntry {
    QString name;         // the entry's text, and what "LAST_COM=" stores
    QString location;     // where the system finds it
    QString description;  // the system's description (the USB adapter's name), may be empty
    QString serialNumber;  // the USB adapter's own serial number, empty when it has none

    bool operator==(const PortEntry&) const = default;
};

struct PortSources {
    // The name of the built-in demo device's entry.
    static inline const QString DemoName = QStringLiteral("DEMO");

    bool systemPorts = true;  // the ports the system lists (tests turn them off)
    QStringList extraPaths;   // --port paths, listed whether or not they open now
    QString demoLocation;     // where the demo device is served, empty without --demo
    // Adapters listed only while their location exists, in this order after the --port paths:
    // pseudo-terminals standing in for USB adapters that are plugged in and pulled out.
    QList<PortEntry> pluggable;
    // The system's ports as it reports them, and the test of whether one opens. Empty: what
    // QSerialPortInfo lists, and a QSerialPort opened and closed once. A test stands in for the
    // system with its own.
    std::function<QList<PortEntry>()> listSystemPorts;
    std::function<bool(const PortEntry&)> opens;
};

// A port of the system that a scan met, and whether it opened then.
struct SeenPort {
    PortEntry entry;
    bool opens = false;
};
using SeenPorts = QList<SeenPort>;

// The demo device first (when there is one), then the --port paths in the order given, then the
// pluggable adapters that are there, then the system's ports that can be opened, in natural order.
// Each system port is opened and closed once, except `openName`: the port the program has open is
// listed as it is, since opening it a second time would reset its line settings. `seen`, when
// given, receives every system port met.
QList<PortEntry> ScanPorts(const PortSources& sources, const QString& openName = {},
                           SeenPorts* seen = nullptr);

// The list again after a plug or a pull. Opening a port raises DTR and RTS, which resets many a
// board: only a system port that `seen` does not hold is opened and closed, and one it holds is
// listed or left out as it was when it was met. `seen` becomes what this rescan met.
QList<PortEntry> RescanPorts(const PortSources& sources, SeenPorts& seen,
                             const QString& openName = {});

}  // namespace tv
