/*
 * Gathers the port list in four groups, each appended after the last. The first three come from
 * the sources as given, and only a pluggable entry has to exist at its location. The system's
 * ports are probed, described and sorted before they join.
 */
#include "link/PortList.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>

#include "link/PortNames.h"

namespace tv {

QList<PortEntry> ScanPorts(const PortSources& sources, const QString& openName)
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
    if (!sources.systemPorts)
        return entries;

    QList<PortEntry> found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName() != openName) {
            QSerialPort probe;
            probe.setPortName(info.systemLocation());
            if (!probe.open(QIODevice::ReadWrite))
                continue;
            probe.close();
        }
        QString description = info.description();
        // The manufacturer goes in front unless the description already contains it in the same
        // case. With an empty description this leaves a trailing space, which trimmed() removes
        // below.
        if (!info.manufacturer().isEmpty() && !description.contains(info.manufacturer()))
            description = info.manufacturer() + QLatin1Char(' ') + description;
        found.append({info.portName(), info.systemLocation(), description.trimmed(),
                      info.serialNumber()});
    }
    // Sorting a separate list keeps the groups already in entries in their order.
    std::sort(found.begin(), found.end(), [](const PortEntry& a, const PortEntry& b) {
        return NaturalLess(a.name.toStdString(), b.name.toStdString());
    });
    entries.append(found);
    return entries;
}

}  // namespace tv
