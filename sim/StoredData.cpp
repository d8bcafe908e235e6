/*
 * Keeps the stored totals and thresholds: reads them from command arguments, prints the
 * thresholds, and lets the totals grow as the vehicle drives. TotalsKeeper::Add is called once per
 * time step with the vehicle's state; it writes its sums into StoredData, but keeps in itself what
 * it needs from the step before, such as running times and previous switch states. One keeper
 * therefore belongs to one device's data and must see the steps in order.
 */
#include "sim/StoredData.h"

#include <vector>

#include "sim/Numbers.h"
#include "sim/VehicleModel.h"

namespace tv::sim {

namespace {

// Decimals by Threshold value, so the order must follow that enum. A missing entry would compile
// and count as 0.
constexpr int ThresholdDecimals[ThresholdCount] = {0, 0, 1, 1, 1, 0, 2, 2, 2, 2, 0,
                                                   1, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1};

// Splits at commas and accepts numbers from 0 to 4e9. On false, values holds just the numbers
// before the bad one.
bool Numbers(std::string_view arguments, std::vector<double>& values)
{
    values.clear();
    for (;;) {
        const std::size_t comma = arguments.find(',');
        double v = 0;
        if (!ParseDecimal(arguments.substr(0, comma), v) || v < 0 || v > 4e9)
            return false;
        values.push_back(v);
        if (comma == std::string_view::npos)
            return true;
        arguments.remove_prefix(comma + 1);
    }
}

}  // namespace

std::string ThresholdText(Threshold which, double value)
{
    return Fixed(value, ThresholdDecimals[which]);
}

// The data is written only after all numbers have been accepted, so a refused command changes
// nothing. "1000,500" sets distance and fuel and leaves the other totals alone.
bool SetT2Totals(StoredData& data, std::string_view arguments)
{
    std::vector<double> values;
    if (!Numbers(arguments, values) || values.size() > T2TotalCount)
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (i != FuelRateAverage)
            data.t2[i] = values[i];
    return true;
}

bool SetThresholds(StoredData& data, std::string_view arguments)
{
    std::vector<double> values;
    if (!Numbers(arguments, values) || values.size() != ThresholdCount)
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        data.thresholds[i] = values[i];
    return true;
}

std::string ThresholdLine(const StoredData& data)
{
    std::string line = "T3,";
    for (int i = 0; i < ThresholdCount; ++i)
        line += ThresholdText(static_cast<Threshold>(i), data.thresholds[i]) + ",";
    return line;
}

// Thresholds stay as they are.
void ClearTotals(StoredData& data)
{
    data.t2.fill(0);
    data.t7.fill(0);
}

void TotalsKeeper::Add(StoredData& data, const VehicleState& s, double dt)
{
    auto& t2 = data.t2;
    auto& t7 = data.t7;
    const auto& th = data.thresholds;
    const double km = s.speedKmh * dt / 3600;
    const double litres = s.fuelRateLph * dt / 3600;
    const bool running = s.engineRpm > 0;
    const bool moving = s.speedKmh > 0.5;

    t2[DistanceKm] += km;
    t2[FuelL] += litres;
    if (s.cruise)
        t2[FuelCruiseL] += litres;
    if (moving)
        t2[FuelDriveL] += litres, t2[DriveS] += dt;
    if (s.pto)
        t2[PtoS] += dt, t2[FuelPtoL] += litres;
    if (running)
        t2[EngineS] += dt;
    if (s.cruise)
        t2[CruiseS] += dt, t2[DistanceCruiseKm] += km;
    if (s.engineRpm > th[Rpm1])
        t2[Rpm1S] += dt;
    if (s.engineRpm > th[Rpm2])
        t2[Rpm2S] += dt;
    if (s.speedKmh > th[Speed1])
        t2[Speed1S] += dt;
    if (s.speedKmh > th[Speed2])
        t2[Speed2S] += dt;
    if (s.speedKmh > th[Speed3])
        t2[Speed3S] += dt;
    if (s.torquePercent > 90)
        t2[Torque90S] += dt;
    // Counts the press, not the time held: only the step in which the brake goes from off to on
    // adds one.
    if (s.brake && !brakeBefore_)
        t2[BrakeApps] += 1;
    if (s.clutch && !clutchBefore_)
        t2[ClutchApps] += 1;

    // Time over the threshold counts from the moment it is passed: with 300 s and steps of 1 s,
    // idling for 310 s adds 10 s to IdleOverS.
    const bool idle = running && !moving && !s.pto;
    if (idle) {
        t2[IdleS] += dt;
        idleRun_ += dt;
        if (idleRun_ > th[IdleTime])
            t7[IdleOverS] += dt;
    } else if (idleRun_ > 0) {
        // The length of an idle run is known only at its end, so it is counted then. A run of 700
        // s counts in both totals; these limits are fixed and do not follow the IdleTime
        // threshold.
        if (idleRun_ > 300)
            t2[Idle5Times] += 1;
        if (idleRun_ > 600)
            t2[Idle10Times] += 1;
        idleRun_ = 0;
    }

    const bool harsh = -s.accelerationMs2 > th[HarshBrake] && s.speedKmh > th[HarshBrakeSpeed];
    if (harsh && !harshBefore_)
        t7[HarshBrakes] += 1;
    if (s.accelerationMs2 > th[HarshAccel])
        t7[HarshAccelS] += dt;
    const bool coasting = moving && s.pedalPercent == 0 && !s.brake && !s.cruise;
    if (coasting)
        t7[CoastS] += dt, t7[CoastKm] += km;
    if (s.accelerationMs2 > th[Acceleration])
        t7[AccelS] += dt, t7[AccelKm] += km;
    if (-s.accelerationMs2 > th[Deceleration])
        t7[DecelS] += dt, t7[DecelKm] += km;
    // The run falls back to 0 as soon as the speed is no longer above the limit, so short bursts
    // do not add up.
    overSpeedRun_ = s.speedKmh > th[OverSpeedSpeed] ? overSpeedRun_ + dt : 0;
    if (overSpeedRun_ > th[OverSpeedTime])
        t7[OverSpeedS] += dt, t7[OverSpeedKm] += km;
    overRpmRun_ = s.engineRpm > th[OverRpmRpm] ? overRpmRun_ + dt : 0;
    if (overRpmRun_ > th[OverRpmTime])
        t7[OverRpmS] += dt, t7[OverRpmKm] += km;
    if (s.speedKmh > th[CruiseSpeed])
        t7[CruisableS] += dt, t7[CruisableKm] += km;
    if (s.cruise)
        t7[CruiseTimeS] += dt, t7[CruiseKm] += km;
    if (s.cruise && s.pedalPercent == 0)
        t7[CruiseNoPedalS] += dt, t7[CruiseNoPedalKm] += km;
    if (s.retarder)
        t7[EngineBrakeS] += dt, t7[EngineBrakeKm] += km, t7[RetarderS] += dt, t7[RetarderKm] += km;
    // Counts the crossing from at or above the limit to below it, so standing still adds nothing
    // more.
    if (speedBefore_ >= th[FullStopSpeed] && s.speedKmh < th[FullStopSpeed])
        t7[FullStops] += 1;
    const bool pedalFault = s.pedalPercent > th[FaultyAccPercent] && s.speedKmh < th[FaultyAccSpeed];
    if (pedalFault && !pedalFaultBefore_)
        t7[FaultyPedalCount] += 1;
    faultyBrakeRun_ = s.brake && s.speedKmh > th[FaultyBrakeSpeed] ? faultyBrakeRun_ + dt : 0;
    if (faultyBrakeRun_ > th[FaultyBrakeTime])
        t7[FaultyBrakeS] += dt, t7[FaultyBrakeKm] += km;

    // Must come last, as the tests above compare this step with the previous one.
    brakeBefore_ = s.brake;
    clutchBefore_ = s.clutch;
    pedalFaultBefore_ = pedalFault;
    harshBefore_ = harsh;
    speedBefore_ = s.speedKmh;
}

}  // namespace tv::sim
