#pragma once
// What the device keeps between power cycles besides its configuration: the totals of the T2 and
// T7 frames (the odometer is the first T2 total) and the 22 T3 thresholds.
#include <array>
#include <string>
#include <string_view>

namespace tv::sim {

struct VehicleState;

// T2 totals in frame order; FuelRateAverage is worked out when the frame is built.
enum T2Total {
    DistanceKm, FuelL, FuelCruiseL, FuelDriveL, Idle5Times, Idle10Times, IdleS, PtoS, CruiseS,
    Rpm1S, Rpm2S, Speed1S, Speed2S, Speed3S, BrakeApps, ClutchApps, EngineS, Torque90S,
    FuelRateAverage, DistanceCruiseKm, FuelPtoL, DriveS, T2TotalCount
};

// T7 totals in frame order (the frame's last two fields are instant values, not totals).
enum T7Total {
    HarshBrakes, HarshAccelS, IdleOverS, CoastS, CoastKm, AccelS, AccelKm, DecelS, DecelKm,
    OverSpeedS, OverSpeedKm, OverRpmS, OverRpmKm, CruisableS, CruisableKm, CruiseTimeS,
    CruiseKm, CruiseNoPedalS, CruiseNoPedalKm, EngineBrakeS, EngineBrakeKm, RetarderS,
    RetarderKm, FullStops, FaultyPedalCount, FaultyBrakeS, FaultyBrakeKm, T7TotalCount
};

// T3 thresholds in the order of the "#T3" command.
enum Threshold {
    Rpm1, Rpm2, Speed1, Speed2, Speed3, IdleTime, HarshBrake, HarshAccel, Deceleration,
    Acceleration, OverSpeedTime, OverSpeedSpeed, OverRpmTime, OverRpmRpm, CruiseTime, CruiseSpeed,
    HarshBrakeSpeed, FaultyAccPercent, FaultyAccSpeed, FullStopSpeed, FaultyBrakeTime,
    FaultyBrakeSpeed, ThresholdCount
};

struct StoredData {
    std::array<double, T2TotalCount> t2{};
    std::array<double, T7TotalCount> t7{};
    std::array<double, ThresholdCount> thresholds = {
        1500, 1900, 50, 80, 90, 300, 3.5, 2.5, 1.5, 1.2, 10, 90, 10, 2100, 30, 60, 30, 90, 10, 2, 5, 80};

    bool operator==(const StoredData&) const = default;
};

// The threshold's text as the device prints it (RPM and times whole, speeds with one decimal,
// accelerations with two).
std::string ThresholdText(Threshold which, double value);

// "#T2," arguments: one to 22 numbers, set to the first totals in frame order (the odometer
// first); the average fuel rate is worked out, not set. False when the device refuses them.
bool SetT2Totals(StoredData& data, std::string_view arguments);
// "#T3," arguments: exactly 22 numbers. False when the device refuses them.
bool SetThresholds(StoredData& data, std::string_view arguments);
// The body of the "#T3" answer: "T3," and the 22 thresholds, each followed by ",".
std::string ThresholdLine(const StoredData& data);
// "#clrmem": every total back to zero.
void ClearTotals(StoredData& data);

// Adds dt seconds of driving to the totals, judged against the thresholds.
class TotalsKeeper {
public:
    void Add(StoredData& data, const VehicleState& state, double dt);

private:
    double idleRun_ = 0;
    double overSpeedRun_ = 0;
    double overRpmRun_ = 0;
    double faultyBrakeRun_ = 0;
    bool brakeBefore_ = false;
    bool clutchBefore_ = false;
    bool pedalFaultBefore_ = false;
    bool harshBefore_ = false;
    double speedBefore_ = 0;
};

}  // namespace tv::sim
