#pragma once
// The port list kept current while adapters come and go, and a lost adapter found again.
#include <QList>
#include <QString>

#include "link/PortList.h"

namespace tv {

// The row to select in a fresh scan: the port selected before, when it is still there; else the
// open port's; else the first; -1 for an empty list.
int RowAfterRescan(const QList<PortEntry>& entries, const QString& selectedName,
                   const QString& openName);

// The row where a lost port is back: the same USB serial number, under whatever name the system
// gave it this time; else the same location, unless the entry there carries another serial
// number (another adapter in the same socket). -1 when it is not back.
int RowOfReturnedPort(const QList<PortEntry>& entries, const PortEntry& lost);

}  // namespace tv
