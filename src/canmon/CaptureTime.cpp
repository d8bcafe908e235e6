/*
 * Works out a capture's local offset from UTC at its first timestamp, or the current one without a
 * timestamp, and uses such an offset to turn capture times into Unix microseconds.
 */
#include "canmon/CaptureTime.h"

#include <QDateTime>

#include "canmon/CandumpLog.h"

namespace tv {

namespace {
constexpr std::int64_t MicrosPerDay = 86'400'000'000;
constexpr std::int64_t UnixEpochDay = 25569;  // 30 December 1899 to 1 January 1970
}  // namespace

std::int64_t CaptureUtcOffsetSeconds(std::string_view firstLine)
{
    const auto micros = CaptureLineMicros(firstLine);
    if (!micros)
        return QDateTime::currentDateTime().offsetFromUtc();
    const QDateTime local(QDate(1899, 12, 30).addDays(*micros / MicrosPerDay),
                          QTime(0, 0).addMSecs(static_cast<int>(*micros % MicrosPerDay / 1000)));
    return local.offsetFromUtc();
}

std::int64_t CaptureMicrosToUnix(std::int64_t captureMicros, std::int64_t utcOffsetSeconds)
{
    // At offset 3600, midnight on day 25569 becomes -3,600,000,000, one hour before 1970 in UTC.
    return captureMicros - UnixEpochDay * MicrosPerDay - utcOffsetSeconds * 1'000'000;
}

}  // namespace tv
