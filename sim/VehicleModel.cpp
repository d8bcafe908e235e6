#include "sim/VehicleModel.h"

#include <algorithm>
#include <cmath>

namespace tv::sim {

namespace {

constexpr double CycleLength = 300;  // seconds
constexpr double IdleRpm = 600;
constexpr double TankLitres = 600;
constexpr double StepSeconds = 0.1;

struct Leg {
    double until;  // seconds into the cycle
    double speed;  // km/h aimed at from the previous leg's end
};
// Speeds are reached at a truck's pace; the legs only say where the driver wants to be.
constexpr Leg Legs[] = {{20, 0}, {70, 85}, {170, 85}, {200, 45}, {230, 45}, {255, 0}, {300, 0}};

double Uniform(std::mt19937& random)
{
    return static_cast<double>(random() & 0xFFFF) / 65535.0;  // 0..1, the same on every library
}

}  // namespace

VehicleModel::VehicleModel(std::uint32_t seed) : random_(seed)
{
    cycle_ = static_cast<double>(seed % 97);  // different seeds join the cycle at different points
}

double VehicleModel::TargetSpeed(double t) const
{
    for (const Leg& leg : Legs)
        if (t < leg.until)
            return leg.speed;
    return 0;
}

void VehicleModel::Advance(double dt,
                           const std::function<void(const VehicleState&, double)>& afterStep)
{
    if (!(dt > 0))
        return;
    // Fixed steps, so that the same time gives the same truck however it is sliced.
    pending_ = std::min(pending_ + dt, 24 * 3600.0);
    while (pending_ >= StepSeconds) {
        Step(StepSeconds);
        if (afterStep)
            afterStep(state_, StepSeconds);
        pending_ -= StepSeconds;
    }
}

void VehicleModel::Step(double dt)
{
    VehicleState& s = state_;
    cycle_ = std::fmod(cycle_ + dt, CycleLength);
    noise_ = std::clamp(noise_ + (Uniform(random_) - 0.5) * 0.2, -1.5, 1.5);

    const double target = TargetSpeed(cycle_) + (TargetSpeed(cycle_) > 0 ? noise_ : 0);
    const double gap = target - s.speedKmh;
    // km/h per second: about 0.5 m/s2 pulling away, 1.2 m/s2 braking.
    const double change = std::clamp(gap, -4.3 * dt, 1.8 * dt);
    const double before = s.speedKmh;
    s.speedKmh = std::max(0.0, s.speedKmh + change);
    s.accelerationMs2 = dt > 0 ? (s.speedKmh - before) / 3.6 / dt : 0;

    const bool pulling = gap > 1;
    const bool slowing = gap < -1;
    s.brake = slowing && gap < -8;
    s.retarder = slowing && !s.brake;
    s.cruise = !pulling && !slowing && s.speedKmh > 60;
    s.clutch = s.speedKmh > 0 && s.speedKmh < 6 && pulling;
    s.pto = s.speedKmh == 0 && cycle_ > 280;

    s.gear = s.speedKmh < 0.5 ? 0 : std::clamp(1 + static_cast<int>(s.speedKmh / 8), 1, 12);
    if (s.gear == 0)
        s.engineRpm = IdleRpm + (s.pto ? 400 : 0) + noise_ * 5;
    else
        s.engineRpm = 900 + 900 * (s.speedKmh - 8 * (s.gear - 1)) / 8 + noise_ * 10;

    if (pulling)
        s.pedalPercent = 65 + noise_ * 4;
    else if (s.cruise)
        s.pedalPercent = 0;
    else if (slowing || s.speedKmh == 0)
        s.pedalPercent = 0;
    else
        s.pedalPercent = 28 + noise_ * 3;
    s.loadPercent = s.cruise ? 38 + noise_ * 3
                             : std::clamp(s.pedalPercent * 0.9 + (s.pto ? 30 : 8), 0.0, 100.0);
    s.torquePercent = s.loadPercent;
    s.turboKpa = 100 + s.loadPercent * 1.6;
    s.fuelRateLph = 2.4 + s.loadPercent / 100 * s.engineRpm / 1800 * 48;

    s.fuelLevelPercent -= s.fuelRateLph * dt / 3600 / TankLitres * 100;
    if (s.fuelLevelPercent < 12)
        s.fuelLevelPercent = 96;  // a stop at the pump
    s.adBluePercent = std::max(20.0, s.adBluePercent - s.fuelRateLph * dt / 3600 / 0.6 * 0.05);

    const double hot = 86 + s.loadPercent / 20;
    s.coolantC += (hot - s.coolantC) * std::min(1.0, dt / 240);
    s.oilC += (hot + 6 - s.oilC) * std::min(1.0, dt / 400);
    s.fuelTempC += (38 - s.fuelTempC) * std::min(1.0, dt / 900);
    s.ambientC = 18 + 0.5 * std::sin(cycle_ / CycleLength * 6.283185);
    s.batteryV = 27.6 + (s.engineRpm > 0 ? 0.4 : -2.4) + noise_ * 0.05;

    s.driver1State = s.speedKmh > 0 ? 3 : (s.pto ? 2 : 1);
    s.overSpeed = s.speedKmh > 90;
}

}  // namespace tv::sim
