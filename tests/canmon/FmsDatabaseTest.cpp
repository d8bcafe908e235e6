// The FMS signal database the program ships: it reads cleanly, every message has its repetition
// rate, and frames worked out by hand from the standard decode to the standard's values.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <vector>

#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"

namespace tv {
namespace {

const DbcResult& BuiltIn()
{
    static const DbcResult result = ReadDbc(BuiltInFmsDbc());
    return result;
}

const SignalDatabase& Database()
{
    static const SignalDatabase database = [] {
        SignalDatabase d;
        d.Add(BuiltIn().messages);
        return d;
    }();
    return database;
}

TEST(FmsDatabase, ReadsWithoutErrorOrSkippedLine)
{
    const DbcResult& result = BuiltIn();
    ASSERT_TRUE(result.ok) << "line " << result.error.line << ": " << result.error.text;
    for (const DbcNote& note : result.skipped)
        ADD_FAILURE() << "skipped line " << note.line << ": " << note.text;
    for (const MessageDefinition& m : result.messages)
        for (const std::string& note : m.skippedNotes)
            ADD_FAILURE() << m.name << ": " << note;
}

TEST(FmsDatabase, HoldsTheStandardsMessagesEachOnceWithItsRepetitionRate)
{
    std::set<std::string> names;
    std::set<std::uint32_t> groups;
    for (const MessageDefinition& m : BuiltIn().messages) {
        EXPECT_TRUE(m.extended) << m.name;
        EXPECT_FALSE(m.sourceAddressNamed) << m.name << ": the database matches any sender";
        EXPECT_EQ(m.length, 8) << m.name;
        EXPECT_GT(m.cycleTimeMs, 0) << m.name << " has no repetition rate";
        EXPECT_FALSE(m.signals.empty()) << m.name;
        EXPECT_FALSE(m.comment.empty()) << m.name;
        EXPECT_TRUE(names.insert(m.name).second) << m.name << " twice";
        EXPECT_TRUE(groups.insert(ParameterGroupNumber(m.id)).second) << m.name << ": PGN twice";
    }
    for (const char* name : {"EEC1", "EEC2", "CCVS", "LFE", "LFC", "HRLFC", "DD", "ET1", "AMB",
                             "HOURS", "VDHR", "VW", "TCO1", "ETC2", "EBC1", "SERV", "FMS1",
                             "ERC1", "CVW", "AIR1", "PTODE", "TD", "DC1", "DC2", "ASC4", "TTS"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(Database().Size(), BuiltIn().messages.size());
}

TEST(FmsDatabase, RepetitionRatesAreTheStandards)
{
    const struct {
        const char* name;
        int ms;
    } rates[] = {{"EEC1", 20},     {"TCO1", 50},    {"EEC2", 50},  {"CCVS", 100},
                 {"LFE", 100},     {"ETC2", 100},   {"EBC1", 100}, {"VDHR", 1000},
                 {"HOURS", 1000},  {"LFC", 1000},   {"DD", 1000},  {"TTS", 1000},
                 {"FMS1", 10000}};
    for (const auto& rate : rates) {
        const MessageDefinition* m = nullptr;
        for (const MessageDefinition& each : BuiltIn().messages)
            if (each.name == rate.name)
                m = &each;
        ASSERT_NE(m, nullptr) << rate.name;
        EXPECT_EQ(m->cycleTimeMs, rate.ms) << rate.name;
    }
}

struct FrameCase {
    std::uint32_t id;  // as a truck sends it: its own priority and source address
    std::vector<std::uint8_t> data;
    const char* message;
    const char* signal;
    SignalState state;
    double value;
    const char* text;  // as the user reads it
};

// Worked out from the standard's byte positions and scaling, not from the database.
const FrameCase Frames[] = {
    // Engine speed, bytes 4-5, 0.125 rpm a bit: 0x1F40 = 8000.
    {0x0CF00400, {0xF3, 0x91, 0xAF, 0x40, 0x1F, 0x00, 0xF0, 0x91}, "EEC1", "EngineSpeed",
     SignalState::Value, 1000, "1000 rpm"},
    // Actual engine torque, byte 3, 1 % a bit from -125 %: 0xAF = 175.
    {0x0CF00400, {0xF3, 0x91, 0xAF, 0x40, 0x1F, 0x00, 0xF0, 0x91}, "EEC1",
     "ActualEnginePercentTorque", SignalState::Value, 50, "50 %"},
    {0x0CF00400, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "EEC1", "EngineSpeed",
     SignalState::NotAvailable, 0, "not available"},
    {0x0CF00400, {0xFF, 0xFF, 0xFF, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}, "EEC1", "EngineSpeed",
     SignalState::Error, 0, "error"},
    // Accelerator pedal, byte 2, 0.4 % a bit.
    {0x0CF00300, {0xF1, 0x7D, 0x26, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "EEC2",
     "AcceleratorPedalPosition1", SignalState::Value, 50, "50 %"},
    // Wheel-based speed, bytes 2-3, 1/256 km/h a bit: 0x5580 = 21888.
    {0x18FEF100, {0xF3, 0x80, 0x55, 0x10, 0xFF, 0xFF, 0xE0, 0xFF}, "CCVS",
     "WheelBasedVehicleSpeed", SignalState::Value, 85.5, "85.5 km/h"},
    // Brake switch, byte 4 bits 5-6.
    {0x18FEF100, {0xF3, 0x80, 0x55, 0x10, 0xFF, 0xFF, 0xE0, 0xFF}, "CCVS", "BrakeSwitch",
     SignalState::Value, 1, "Pressed"},
    // Parking brake switch, byte 1 bits 3-4 of 0xF7: 01.
    {0x0CFEF117, {0xF7, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xE0, 0xFF}, "CCVS", "ParkingBrakeSwitch",
     SignalState::Value, 1, "Set"},
    // PTO governor state, byte 7 bits 1-5: 0xE5 -> 5.
    {0x18FEF100, {0xF3, 0x80, 0x55, 0x10, 0xFF, 0xFF, 0xE5, 0xFF}, "CCVS", "PTOGovernorState",
     SignalState::Value, 5, "Set"},
    // Fuel rate, bytes 1-2, 0.05 L/h a bit: 0x0258 = 600.
    {0x18FEF200, {0x58, 0x02, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF}, "LFE", "EngineFuelRate",
     SignalState::Value, 30, "30 L/h"},
    // Instantaneous economy, bytes 3-4, 1/512 km/L a bit: 0x0A00 = 2560.
    {0x18FEF200, {0x58, 0x02, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF}, "LFE",
     "EngineInstantaneousFuelEconomy", SignalState::Value, 5, "5 km/L"},
    // Fuel level 1, byte 2, 0.4 % a bit: 0xB4 = 180; fuel level 2, byte 7, not sent.
    {0x18FEFC17, {0xFF, 0xB4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "DD", "FuelLevel1",
     SignalState::Value, 72, "72 %"},
    {0x18FEFC17, {0xFF, 0xB4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "DD", "FuelLevel2",
     SignalState::NotAvailable, 0, "not available"},
    // Total distance, bytes 1-4, 5 m a bit: 0x01789ABC = 24681148.
    {0x18FEC1EE, {0xBC, 0x9A, 0x78, 0x01, 0x00, 0x00, 0x00, 0x00}, "VDHR",
     "HighResolutionTotalVehicleDistance", SignalState::Value, 123405.74, "123405.74 km"},
    // Engine hours, bytes 1-4, 0.05 h a bit: 0x00034BC1 = 216001.
    {0x18FEE500, {0xC1, 0x4B, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "HOURS",
     "EngineTotalHoursOfOperation", SignalState::Value, 10800.05, "10800.05 h"},
    // Total fuel, bytes 5-8, 0.5 L a bit: 0x0001E241 = 123457.
    {0x18FEE900, {0x00, 0x00, 0x00, 0x00, 0x41, 0xE2, 0x01, 0x00}, "LFC", "EngineTotalFuelUsed",
     SignalState::Value, 61728.5, "61728.5 L"},
    // High resolution total fuel, bytes 5-8, 1 mL a bit: 0x05F5E17B = 100000123.
    {0x18FD0900, {0x00, 0x00, 0x00, 0x00, 0x7B, 0xE1, 0xF5, 0x05}, "HRLFC",
     "HighResolutionEngineTotalFuelUsed", SignalState::Value, 100000.123, "100000.123 L"},
    // Coolant, byte 1, 1 degC a bit from -40: 0x78 = 120.
    {0x18FEEE00, {0x78, 0x46, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "ET1",
     "EngineCoolantTemperature", SignalState::Value, 80, "80 degC"},
    // Ambient air, bytes 4-5, 0.03125 degC a bit from -273: 0x2522 = 9506.
    {0x18FEF500, {0xFF, 0xFF, 0xFF, 0x22, 0x25, 0xFF, 0xFF, 0xFF}, "AMB",
     "AmbientAirTemperature", SignalState::Value, 24.0625, "24.062 degC"},
    // Axle weight, bytes 2-3, 0.5 kg a bit: 0x36B0 = 14000.
    {0x18FEEA27, {0x2F, 0xB0, 0x36, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "VW", "AxleWeight",
     SignalState::Value, 7000, "7000 kg"},
    // Tachograph: byte 1 = drive (011), driver 2 available (001 << 3), moving (01 << 6).
    {0x0CFE6CEE, {0x4B, 0x10, 0x00, 0x00, 0x00, 0x2A, 0x80, 0x55}, "TCO1", "Driver1WorkingState",
     SignalState::Value, 3, "Drive"},
    {0x0CFE6CEE, {0x4B, 0x10, 0x00, 0x00, 0x00, 0x2A, 0x80, 0x55}, "TCO1", "Driver2WorkingState",
     SignalState::Value, 1, "Driver available"},
    {0x0CFE6CEE, {0x4B, 0x10, 0x00, 0x00, 0x00, 0x2A, 0x80, 0x55}, "TCO1", "Driver1CardPresence",
     SignalState::Value, 1, "Card present"},
    {0x0CFE6CEE, {0x4B, 0x10, 0x00, 0x00, 0x00, 0x2A, 0x80, 0x55}, "TCO1",
     "TachographVehicleSpeed", SignalState::Value, 85.5, "85.5 km/h"},
    // Gears, bytes 1 and 4, from -125: 0x86 = 134.
    {0x18F00503, {0x86, 0xFF, 0xFF, 0x86, 0xFF, 0xFF, 0xFF, 0xFF}, "ETC2",
     "TransmissionCurrentGear", SignalState::Value, 9, "9"},
    // EBS brake switch, byte 1 bits 7-8.
    {0x18F0010B, {0x40, 0x57, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "EBC1", "EBSBrakeSwitch",
     SignalState::Value, 1, "Pressed"},
    // Service distance, bytes 2-3, 5 km a bit from -160635 km: 0x8000 = 32768.
    {0x18FEC017, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "SERV", "ServiceDistance",
     SignalState::Value, 3205, "3205 km"},
    // Tell-tales, block 1 (tell-tales 16 to 30): status 1 in byte 1 bits 5-7, status 13 in
    // byte 7 bits 5-7.
    {0x18FD7D00, {0x21, 0x88, 0x88, 0x88, 0x88, 0x88, 0x98, 0xFF}, "TTS", "TellTaleRearFogLight",
     SignalState::Value, 2, "Yellow"},
    {0x18FD7D00, {0x21, 0x88, 0x88, 0x88, 0x88, 0x88, 0x98, 0xFF}, "TTS", "TellTaleEngineOilLevel",
     SignalState::Value, 1, "Red"},
    {0x18FD7D00, {0x21, 0x88, 0x88, 0x88, 0x88, 0x88, 0x98, 0xFF}, "TTS",
     "TellTaleCoolingAirConditioning", SignalState::Absent, 0, ""},
    // Door control of a bus: byte 1 bits 1-4 = 2, all doors closed.
    {0x18FE4E21, {0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "DC1", "PositionOfDoors",
     SignalState::Value, 2, "All doors closed"},
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.message << "." << c.signal;
}

class FmsFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FmsFrame, DecodesToTheStandardsValue)
{
    const FrameCase& c = GetParam();
    DecodedMessage decoded;
    ASSERT_TRUE(Database().Decode(c.id, true, c.data, decoded));
    EXPECT_EQ(decoded.message->name, c.message);
    const DecodedSignal* found = nullptr;
    for (const DecodedSignal& s : decoded.signals)
        if (s.signal->name == c.signal)
            found = &s;
    ASSERT_NE(found, nullptr) << c.signal;
    EXPECT_EQ(found->state, c.state);
    if (c.state == SignalState::Value) {
        EXPECT_NEAR(found->value, c.value, 1e-9 * std::max(1.0, std::abs(c.value)));
    }
    EXPECT_EQ(SignalValueText(*found), c.text);
}

INSTANTIATE_TEST_SUITE_P(Standard, FmsFrame, ::testing::ValuesIn(Frames),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.message) + "_" + info.param.signal +
                                    "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace tv
