#pragma once
// A truck on a repeating drive cycle (idle, pull away, cruise, slow down, stop) with small seeded
// variations: the source of every value the device reports.
#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace tv::sim {

struct VehicleState {
    double speedKmh = 0;          // wheel-based speed
    double accelerationMs2 = 0;   // along the road
    double engineRpm = 600;
    double pedalPercent = 0;      // accelerator pedal
    double loadPercent = 0;       // engine load
    double torquePercent = 0;
    bool brake = false;
    bool clutch = false;
    bool cruise = false;
    bool retarder = false;
    bool pto = false;
    int gear = 0;
    double fuelRateLph = 0;
    double fuelLevelPercent = 72;
    double coolantC = 80;
    double oilC = 84;
    double ambientC = 18;
    double fuelTempC = 30;
    double batteryV = 27.6;
    double turboKpa = 100;
    double axleKg[4] = {6900, 11200, 7800, 0};
    double adBluePercent = 78;
    int driver1State = 0;  // tachograph working state: 0 rest, 1 available, 2 work, 3 drive
    int driver2State = 1;
    bool overSpeed = false;
    std::string driver1Id = "NLD1234567890123";
    std::string driver2Id;
    std::string vehicleId = "XLRTE47MS0E912345";
};

class VehicleModel {
public:
    explicit VehicleModel(std::uint32_t seed);
    const VehicleState& State() const { return state_; }
    double CycleSeconds() const { return cycle_; }
    // Moves the truck on by dt seconds, in fixed steps of 100 ms.
    // afterStep, when given, sees the truck after every step with the step's length.
    void Advance(double dt, const std::function<void(const VehicleState&, double)>& afterStep = {});

private:
    void Step(double dt);
    double TargetSpeed(double t) const;

    VehicleState state_;
    double cycle_ = 0;   // seconds into the drive cycle
    double noise_ = 0;   // slowly wandering variation
    double pending_ = 0; // time not yet stepped
    std::mt19937 random_;
};

}  // namespace tv::sim
