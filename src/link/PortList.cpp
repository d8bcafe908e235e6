/*
 * Builds the port dialog's list from the demo device, the given paths, the pluggable adapters and
 * the system's ports. Both public functions go through Scan; a rescan also passes the previous
 * result, which spares the ports in it from being opened again. Only the system's ports are
 * probed, sorted and remembered.
 */
#include "link/PortList.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

#include "link/PortNames.h"

namespace tv {

namespace {

QList<PortEntry> SystemPorts(const PortSources& sources)
{
    if (sources.listSystemPorts)
        return sources.listSystemPorts();
    QList<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Left out before the probe, so a port numbered out of range is never opened here.
        if (!WithinPortNumbers(info.portName().toStdString()))
            continue;
        const QString description = QString::fromStdString(PortDescription(
            info.manufacturer().toStdString(), info.description().toStdString()));
        // On Windows the name is "COM12" and the location "\\.\COM12", which opens any number.
        ports.append({info.portName(), info.systemLocation(), description, info.serialNumber()});
    }
    return ports;
}

bool Opens(const PortSources& sources, const PortEntry& port)
{
    if (sources.opens)
        return sources.opens(port);
    QSerialPort probe;
    probe.setPortName(port.location);
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

const SeenPort* Find(const SeenPorts& seen, const PortEntry& port)
{
    // Equality covers all four fields: another adapter that takes over the name ttyUSB0 with a
    // different serial number is a new port and gets probed.
    for (const SeenPort& known : seen)
        if (known.entry == port)
            return &known;
    return nullptr;
}

// `before`, when given, holds the ports that are not opened again.
QList<PortEntry> Scan(const PortSources& sources, const QString& openName, SeenPorts* seen,
                      const SeenPorts* before)
{
    QList<PortEntry> entries;
    if (!sources.demoLocation.isEmpty())
        entries.append({PortSources::DemoName, sources.demoLocation,
                        QStringLiteral("built-in demo device"), {}});
    for (const QString& path : sources.extraPaths)
        entries.append({path, path, {}, {}});
    for (const PortEntry& entry : sources.pluggable)
        if (QFileInfo::exists(entry.location))
            entries.append(entry);
    SeenPorts met;
    if (sources.systemPorts) {
        QList<PortEntry> found;
        for (const PortEntry& port : SystemPorts(sources)) {
            const SeenPort* known = before ? Find(*before, port) : nullptr;
            // The order of the tests matters: the program's own port is accepted by name before
            // anything could open it, then the remembered answer is used, and Opens is the last
            // resort.
            const bool opens =
                port.name == openName || (known ? known->opens : Opens(sources, port));
            // Ports that did not open are recorded too, or each rescan would open them again. A
            // port missing from one scan drops out of the record, so it is probed afresh when it
            // returns.
            met.append({port, opens});
            if (opens)
                found.append(port);
        }
        std::sort(found.begin(), found.end(), [](const PortEntry& a, const PortEntry& b) {
            return NaturalLess(a.name.toStdString(), b.name.toStdString());
        });
        entries.append(found);
    }
    // Replaced only now, after the loop: in a rescan the old contents have served their purpose by
    // then.
    if (seen)
        *seen = std::move(met);
    return entries;
}

}  // namespace

QList<PortEntry> ScanPorts(const PortSources& sources, const QString& openName, SeenPorts* seen)
{
    return Scan(sources, openName, seen, nullptr);
}

QList<PortEntry> RescanPorts(const PortSources& sources, SeenPorts& seen, const QString& openName)
{
    const SeenPorts before = seen;
    return Scan(sources, openName, &seen, &before);
}

}  // namespace tv
