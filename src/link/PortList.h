#pragma once
// The ports the port dialog lists.
#include <QList>
#include <QString>
#include <QStringList>

namespace tv {

struct PortEntry {
    QString name;         // the entry's text, and what "LAST_COM=" stores
    QString location;     // where the system finds it
    QString description;  // the system's description (the USB adapter's name), may be empty
};

struct PortSources {
    // The name of the built-in demo device's entry.
    static inline const QString DemoName = QStringLiteral("DEMO");

    bool systemPorts = true;  // the ports the system lists (tests turn them off)
    QStringList extraPaths;   // --port paths, listed whether or not they open now
    QString demoLocation;     // the demo device's pseudo-terminal, empty without --demo
};

// The demo device first (when there is one), then the --port paths in the order given, then the
// system's ports that can be opened, in natural order. Each system port is opened and closed once.
QList<PortEntry> ScanPorts(const PortSources& sources);

}  // namespace tv
