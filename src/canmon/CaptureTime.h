#pragma once
// The local times of a capture file as times since 1970, UTC.
#include <cstdint>
#include <string_view>

namespace tv {

// The local zone's offset from UTC (local = UTC + offset) at the timestamp of `firstLine`, a
// capture file's first line; the offset now when it has no timestamp. A capture that spans a
// change of summer time keeps the first offset.
std::int64_t CaptureUtcOffsetSeconds(std::string_view firstLine);

// A capture line's time (microseconds since 30 December 1899, local) since 1970, UTC.
std::int64_t CaptureMicrosToUnix(std::int64_t captureMicros, std::int64_t utcOffsetSeconds);

}  // namespace tv
