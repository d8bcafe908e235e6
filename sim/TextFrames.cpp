/*
 * Builds the text of the device's output frames from a FrameSource, which brings together
 * configuration, stored totals, vehicle state, firmware text and uptime. BuildFrame picks the
 * builder by frame index. The T frames are lists of fields that TFrame wraps with prefix, tag,
 * separator and suffix; the readable table and the spreadsheet line are instead put together from
 * groups that the configuration's mask switches on or off. Nothing is kept between calls, so the
 * same source gives the same text.
 */
#include "sim/TextFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "sim/DeviceConfig.h"
#include "sim/Numbers.h"
#include "sim/StoredData.h"
#include "sim/VehicleModel.h"

namespace tv::sim {

namespace {

using Fields = std::vector<std::string>;

// Rounds before printing, with halves going away from zero: 82.5 becomes "83".
std::string Int(double value)
{
    return Fixed(std::round(value), 0);
}
std::string Bit(bool on)
{
    return on ? "1" : "0";
}
std::string OrNa(const std::string& text)
{
    return text.empty() ? "n/a" : text;
}

// The mask groups of the Readable table and the Spreadsheet line.
enum Group {
    EngineSpeed, PedalLoad, Tachograph, SpeedPedals, Service, Distance, EngineHours, FuelUsed,
    Weight, EngineTemp, FuelLevel, VehicleId, Ambient, DriverId, FuelEconomy, PtoEngaged,
    FuelHighRes
};

// With the mask 0x5, bits 0 and 2 are set, and of all groups just EngineSpeed and Tachograph
// appear.
bool Shown(const FrameSource& s, Group group)
{
    return (s.config.mask >> group) & 1u;
}

// Distance left to the next multiple of 60000 km: at 125000 km it is 55000. Exactly on a multiple
// it starts again at 60000 instead of showing 0.
double ServiceKm(const StoredData& d)
{
    return 60000 - std::fmod(d.t2[DistanceKm], 60000);
}

// Kilometres per hour over litres per hour gives km/L, for example 80 / 25 = 3.2. Without fuel
// flow it returns 0 rather than dividing by zero.
double EconomyKmL(const VehicleState& v)
{
    return v.fuelRateLph > 0 ? v.speedKmh / v.fuelRateLph : 0;
}

// Puts separators between fields only, none after the last; an empty list gives an empty text.
std::string Join(const Fields& fields, char separator)
{
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            text += separator;
        text += fields[i];
    }
    return text;
}

std::string TFrame(std::string_view tag, const Fields& fields, const FrameSource& s)
{
    return s.config.prefix + std::string(tag) + s.config.separator +
           Join(fields, s.config.separator) + s.config.suffix;
}

// A field's meaning lies in its position alone, so the fixed texts must stay to hold the places of
// the others. Pedal position and turbo pressure each appear twice.
Fields T1(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    return {Fixed(v.speedKmh, 1), Int(v.engineRpm), Fixed(v.fuelRateLph, 1),
            Fixed(v.fuelLevelPercent, 1), Int(v.axleKg[0]), Int(v.axleKg[1]), Int(v.axleKg[2]),
            Int(v.axleKg[3]), Int(v.turboKpa), Int(v.coolantC), Fixed(v.pedalPercent, 1),
            Int(v.torquePercent), std::string(s.firmware), Fixed(v.batteryV, 1), "100",
            Fixed(v.oilC, 1), "85", Fixed(v.pedalPercent, 1), Int(v.turboKpa), "0",
            std::to_string(v.gear), "1", Int(250 + v.engineRpm / 10), "850", Bit(v.pto), "1",
            Bit(v.brake), Fixed(v.adBluePercent, 1), "4"};
}

// Walks the T2Total enum, whose order is the frame's order. Counts and seconds are rounded down,
// so 59.9 s still shows 59.
Fields T2(const FrameSource& s)
{
    const auto& t = s.stored.t2;
    const double hours = t[EngineS] / 3600;
    Fields f;
    for (int i = 0; i < T2TotalCount; ++i) {
        switch (i) {
        case DistanceKm:
        case DistanceCruiseKm: f.push_back(Fixed(t[i], 3)); break;
        case FuelL:
        case FuelCruiseL:
        case FuelDriveL:
        case FuelPtoL: f.push_back(Fixed(t[i], 1)); break;
        // Worked out here from total fuel and engine hours; the stored slot is ignored. 50 L in
        // 7200 s gives 25.00, and without engine time it is 0.
        case FuelRateAverage: f.push_back(Fixed(hours > 0 ? t[FuelL] / hours : 0, 2)); break;
        default: f.push_back(Int(std::floor(t[i])));
        }
    }
    f.push_back("4");
    return f;
}

Fields T5(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    return {std::to_string(v.driver1State), std::to_string(v.driver2State), Bit(v.speedKmh > 0),
            "0", Bit(!v.driver1Id.empty()), Bit(v.overSpeed), "0", Bit(!v.driver2Id.empty()),
            "0", "0", "0", "0", Int(v.speedKmh * 24.6), Fixed(v.speedKmh, 1), OrNa(v.driver1Id),
            OrNa(v.driver2Id), "1"};
}

Fields T6(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    return {"0", "0", Bit(v.speedKmh == 0), "0", Bit(v.coolantC > 105), "0", "0", Bit(v.brake),
            "0", "0", "0", "0", "0"};
}

Fields T7(const FrameSource& s)
{
    Fields f;
    for (int i = 0; i < T7TotalCount; ++i) {
        // Kilometre totals have to be listed here by name to get a decimal. One left out would be
        // treated as a count and cut to whole kilometres.
        const bool km = i == CoastKm || i == AccelKm || i == DecelKm || i == OverSpeedKm ||
                        i == OverRpmKm || i == CruisableKm || i == CruiseKm ||
                        i == CruiseNoPedalKm || i == EngineBrakeKm || i == RetarderKm ||
                        i == FaultyBrakeKm;
        f.push_back(km ? Fixed(s.stored.t7[i], 1) : Int(std::floor(s.stored.t7[i])));
    }
    f.push_back("0");  // charge and discharge power: a diesel truck has none
    f.push_back("0");
    return f;
}

// The fuel level goes out twice in different scales: 60 % gives 60 / 12.5 = 4.8, shown as 5, and
// further on 60 * 20 = 1200.
Fields TE(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    return {"0", "0", Int(v.engineRpm), "0", "0", Int(v.fuelLevelPercent / 12.5), "0",
            std::to_string(v.gear), Fixed(v.speedKmh, 1), Fixed(v.ambientC, 1), "0", "8.5",
            "8.5", "8.4", "8.6", "0", "0", "0", Int(v.fuelLevelPercent * 20), "0", "0", "0"};
}

Fields Tx(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    // A slow swing of at most 0.3 either way, repeating about every 377 s of uptime (2π times 60).
    // It depends on uptime alone, and the first five fields move together.
    const double drift = std::sin(s.uptimeSeconds / 60) * 0.3;
    return {Fixed(-18.2 + drift, 1), Fixed(-18.5 + drift, 1), Fixed(-17.9 + drift, 1),
            Fixed(-18.0 + drift, 1), Fixed(-18.4 + drift, 1), Fixed(v.speedKmh, 1),
            Int(v.axleKg[2] * 2.4), Bit(v.retarder), Bit(v.brake), "1", "0", "1", "0", "0",
            "1", "1", "0", "1"};
}

}  // namespace

// Prints days-hours:minutes:seconds.milliseconds; 93784.5 s becomes "1-02:03:04.500". Negative
// times count as 0.
std::string UptimeText(double seconds)
{
    // Rounding once to whole milliseconds lets the carry reach every part: 59.9996 s gives
    // 0-00:01:00.000, not 60 seconds.
    const long long ms = static_cast<long long>(std::max(0.0, seconds) * 1000 + 0.5);
    char text[48];
    std::snprintf(text, sizeof text, "%lld-%02lld:%02lld:%02lld.%03lld", ms / 86400000,
                  ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return text;
}

// The uptime line and the closing FMS line appear whatever the mask says. Prefix, separator and
// suffix of the configuration are not used here.
std::string ReadableTable(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    const StoredData& d = s.stored;
    std::vector<std::string> lines = {UptimeText(s.uptimeSeconds)};
    auto add = [&](Group g, std::string line) {
        if (Shown(s, g))
            lines.push_back(std::move(line));
    };
    // Engine speed is shown in steps of 1/8 rpm, hence three decimals: 1234.56 becomes 1234.500.
    add(EngineSpeed, "EngSpeed " + Fixed(std::round(v.engineRpm * 8) / 8, 3) + " rpm");
    add(PedalLoad, "Accel " + Fixed(v.pedalPercent, 1) + " % Load " + Fixed(v.loadPercent, 1) + " %");
    add(Tachograph, "TCO " + Fixed(v.speedKmh, 1) + " km/h MD " + Bit(v.speedKmh > 0) + " OS " +
                        Bit(v.overSpeed) + " DI 0 TP 0 HI 0 EV 0 D1:" +
                        std::to_string(v.driver1State) + "/0/" + Bit(!v.driver1Id.empty()) +
                        " D2:" + std::to_string(v.driver2State) + "/0/" + Bit(!v.driver2Id.empty()));
    add(SpeedPedals, "Speed " + Fixed(v.speedKmh, 2) + " km/h CC:" + Bit(v.cruise) + " BR:" +
                         Bit(v.brake) + " CS:" + Bit(v.clutch) + " PTO:" + Bit(v.pto));
    add(Service, "Service " + Int(ServiceKm(d)) + " km");
    add(Distance, "Distance " + Fixed(d.t2[DistanceKm], 3) + " km");
    add(EngineHours, "EngHours " + Fixed(d.t2[EngineS] / 3600, 2) + " h");
    add(FuelUsed, "FuelC " + Fixed(d.t2[FuelL], 1) + " L");
    add(Weight, "Weight " + Int(v.axleKg[0]) + " kg (1) " + Int(v.axleKg[1]) + " kg (2) " +
                    Int(v.axleKg[2]) + " kg (3)");
    add(EngineTemp, "EngTemp " + Int(v.coolantC) + " degr");
    add(FuelLevel, "FuelLev " + Fixed(v.fuelLevelPercent, 1) + " %");
    add(VehicleId, "VehID " + (v.vehicleId.empty() ? std::string("*") : v.vehicleId));
    add(Ambient, "Ambient temp.: " + Fixed(v.ambientC, 1) + " degr");
    add(DriverId, "Driver ID:" + OrNa(v.driver1Id) + "," + OrNa(v.driver2Id));
    // While the vehicle stands the economy is "n/a"; the rate is still shown.
    add(FuelEconomy, "Fuel Economy: Rate: " + Fixed(v.fuelRateLph, 1) + " L/h, Inst. economy: " +
                         (v.speedKmh > 0 ? Fixed(EconomyKmL(v), 2) : std::string("n/a")) + " km/L");
    add(PtoEngaged, "PTOEN: " + Bit(v.pto));
    add(FuelHighRes, "HRLFC: " + Fixed(d.t2[FuelL], 3) + " L");
    lines.push_back("FMS: 2.0 Diag:0 Req:0");

    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Uses the same groups in the same order as the readable table, but has no tag. A hidden group
// leaves no empty fields behind, so the columns after it move left and a reader needs the mask to
// find them.
std::string SpreadsheetFrame(const FrameSource& s)
{
    const VehicleState& v = s.vehicle;
    const StoredData& d = s.stored;
    Fields f = {UptimeText(s.uptimeSeconds)};
    auto add = [&](Group g, Fields values) {
        if (Shown(s, g))
            f.insert(f.end(), values.begin(), values.end());
    };
    add(EngineSpeed, {Fixed(std::round(v.engineRpm * 8) / 8, 3)});
    add(PedalLoad, {Fixed(v.pedalPercent, 1), Fixed(v.loadPercent, 1)});
    add(Tachograph, {Fixed(v.speedKmh, 1), Bit(v.speedKmh > 0), Bit(v.overSpeed), "0", "0", "0",
                     "0", Bit(!v.driver1Id.empty()), std::to_string(v.driver1State), "0",
                     Bit(!v.driver2Id.empty()), std::to_string(v.driver2State), "0"});
    add(SpeedPedals, {Fixed(v.speedKmh, 2), Bit(v.cruise), Bit(v.brake), Bit(v.clutch), Bit(v.pto)});
    add(Service, {Int(ServiceKm(d))});
    add(Distance, {Fixed(d.t2[DistanceKm], 3)});
    add(EngineHours, {Fixed(d.t2[EngineS] / 3600, 2)});
    add(FuelUsed, {Fixed(d.t2[FuelL], 1)});
    add(Weight, {Int(v.axleKg[0]), Int(v.axleKg[1]), Int(v.axleKg[2])});
    add(EngineTemp, {Int(v.coolantC)});
    add(FuelLevel, {Fixed(v.fuelLevelPercent, 1)});
    add(VehicleId, {v.vehicleId.empty() ? std::string("*") : v.vehicleId});
    add(Ambient, {Fixed(v.ambientC, 1)});
    // Missing identifiers are written as "n/a", so the group keeps its two columns.
    add(DriverId, {OrNa(v.driver1Id), OrNa(v.driver2Id)});
    add(FuelEconomy, {Fixed(v.fuelRateLph, 1), v.speedKmh > 0 ? Fixed(EconomyKmL(v), 2) : "n/a"});
    add(PtoEngaged, {Bit(v.pto)});
    add(FuelHighRes, {Fixed(d.t2[FuelL], 3)});
    return s.config.prefix + Join(f, s.config.separator) + s.config.suffix;
}

// The case number is also the index into FrameTags, so both must stay in step. An index without a
// case, such as 8, gives an empty text.
std::string BuildFrame(int index, const FrameSource& source)
{
    switch (index) {
    case 0: return ReadableTable(source);
    case 1: return SpreadsheetFrame(source);
    case 2: return TFrame(FrameTags[2], T1(source), source);
    case 3: return TFrame(FrameTags[3], T2(source), source);
    case 4: return TFrame(FrameTags[4], T5(source), source);
    case 5: return TFrame(FrameTags[5], T6(source), source);
    case 6: return TFrame(FrameTags[6], T7(source), source);
    case 7: return TFrame(FrameTags[7], TE(source), source);
    case 9: return TFrame(FrameTags[9], Tx(source), source);
    default: return {};
    }
}

}  // namespace tv::sim
