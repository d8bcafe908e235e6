/*
 * Finds rows in a fresh scan by linear search, the first match winning. RowAfterRescan goes by
 * name, while RowOfReturnedPort goes by serial number and location.
 */
#include "link/PortWatch.h"

namespace tv {

namespace {

int RowNamed(const QList<PortEntry>& entries, const QString& name)
{
    // Empty stands for "no port" and must not match an entry without a name.
    if (name.isEmpty())
        return -1;
    for (int row = 0; row < entries.size(); ++row)
        if (entries[row].name == name)
            return row;
    return -1;
}

}  // namespace

int RowAfterRescan(const QList<PortEntry>& entries, const QString& selectedName,
                   const QString& openName)
{
    if (const int row = RowNamed(entries, selectedName); row >= 0)
        return row;
    if (const int row = RowNamed(entries, openName); row >= 0)
        return row;
    return entries.isEmpty() ? -1 : 0;
}

int RowOfReturnedPort(const QList<PortEntry>& entries, const PortEntry& lost)
{
    // The whole list is searched by serial number first, so an adapter moved to another socket
    // wins over whatever now sits at its old location.
    if (!lost.serialNumber.isEmpty())
        for (int row = 0; row < entries.size(); ++row)
            if (entries[row].serialNumber == lost.serialNumber)
                return row;
    if (lost.location.isEmpty())
        return -1;
    for (int row = 0; row < entries.size(); ++row) {
        const PortEntry& entry = entries[row];
        // Only two known, different serial numbers rule an entry out: a lost "A1" is not matched
        // by "B2" at its location, but is by an entry without a number.
        const bool otherAdapter = !lost.serialNumber.isEmpty() && !entry.serialNumber.isEmpty() &&
                                  entry.serialNumber != lost.serialNumber;
        if (entry.location == lost.location && !otherAdapter)
            return row;
    }
    return -1;
}

}  // namespace tv
