#pragma once
// The CAN traffic of LOG mode: FMS / J1939 messages of a truck (29-bit) and a few body-controller
// messages (11-bit), each at its own period, scaled to the chosen rate and to what the line carries.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/SerialDevice.h"

namespace tv::sim {

struct StoredData;
struct VehicleState;
struct BusReport;

struct CanMessage {
    const char* name;
    bool extended;
    std::uint32_t id;
    int periodMs;  // on a real bus
};

// The messages the simulated truck puts on its bus.
const std::vector<CanMessage>& TruckMessages();

// The eight data bytes of a message for the truck's present state; `count` is how many times it
// was sent before (rolling counters).
std::string MessageData(const CanMessage& message, const VehicleState& vehicle,
                        const StoredData& stored, std::uint32_t count);

// The bus report: the service frame with data 11, state, CAN1 speed and ORVEXpad speed, each
// speed 16-bit big-endian.
std::string BusReportFrame(const BusReport& report);

// Decides which message goes out next and when.
class CanTraffic {
public:
    // Starts the schedule at `now`.
    void Start(Clock::time_point now);
    // The frames due by `now` at `framesPerSecond`, never more than `lineShare` of a line of
    // `lineRate` baud carries; each as a complete stream frame. At most `maxBytes` bytes (and
    // the frame that passes them) are returned at once.
    std::string Due(Clock::time_point now, double framesPerSecond, int lineRate, double lineShare,
                    const VehicleState& vehicle, const StoredData& stored, std::size_t maxBytes);
    // The rate actually used for a chosen rate at a line rate.
    static double EffectiveRate(double framesPerSecond, int lineRate, double lineShare = 0.9);
    // The rate at which every message keeps its own period, as on the truck's bus.
    static double StandardRate();

private:
    std::vector<Clock::time_point> next_;
    std::vector<std::uint32_t> counts_;
};

}  // namespace tv::sim
