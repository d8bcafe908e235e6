#pragma once
// The text frames of FMS Mode, built from the truck, the totals and the stored configuration.
#include <string>
#include <string_view>

namespace tv::sim {

struct DeviceConfig;
struct StoredData;
struct VehicleState;

struct FrameSource {
    const DeviceConfig& config;
    const VehicleState& vehicle;
    const StoredData& stored;
    double uptimeSeconds;       // since the application started
    std::string_view firmware;  // e.g. "3.4.44"
};

inline constexpr int FrameCount = 10;
// The tag of the T frames in frame order (frames 0 and 1 have none; frame 8 is reserved).
inline constexpr std::string_view FrameTags[FrameCount] = {"", "", "T1", "T2", "T5",
                                                          "T6", "T7", "TE", "", "Tx"};

// Frame `index` (0 = Readable table … 9 = Tx) as the device sends it; empty for the reserved one.
std::string BuildFrame(int index, const FrameSource& source);

std::string ReadableTable(const FrameSource& source);
std::string SpreadsheetFrame(const FrameSource& source);
// "0-00:00:29.000": days, then hours, minutes, seconds and milliseconds since start.
std::string UptimeText(double seconds);

}  // namespace tv::sim
