// LOG-mode traffic against FMS Mode: the CAN frames of one device, decoded offline with the FMS
// database the program ships, carry the values that its twin prints in T1, T2 and T5 at the same
// moment. The twins share a seed and a clock, so their trucks and totals are the same at every
// step; a frame belongs to the step in which the device made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"
#include "canmon/StreamFrame.h"
#include "sim/DemoDevice.h"
#include "sim/OrvexDevice.h"
#include "sim/TextFrames.h"

namespace tv::sim::test {
namespace {

using namespace std::chrono_literals;

DeviceOptions Twin(bool printsTotals)
{
    DeviceOptions options;
    options.seed = 7;
    options.config.repeat = {};
    if (printsTotals)
        options.config.repeat[2] = options.config.repeat[3] = options.config.repeat[4] = 1;
    // Large totals, so that the four-byte encodings are used beyond their low bytes.
    options.stored.t2[DistanceKm] = 123456.789;
    options.stored.t2[FuelL] = 54321.5;
    options.stored.t2[EngineS] = 4321.25 * 3600;
    return options;
}

std::vector<std::string> Fields(std::string_view frame)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = frame.find(',', from)) != std::string_view::npos; from = at + 1)
        fields.emplace_back(frame.substr(from, at - from));
    fields.emplace_back(frame.substr(from));
    return fields;
}

// What one step of the drive showed: the T1, T2 and T5 fields, and each signal the bus carried, by
// "MESSAGE.Signal" (VW by axle: "VW.AxleWeight.2").
struct Moment {
    std::vector<std::string> t1, t2, t5;
    std::map<std::string, DecodedSignal> signals;
};

class Twins {
public:
    Twins() : log_(Twin(false)), fms_(Twin(true))
    {
        Step();
        log_.Receive("#LOG\r\n", now_);
    }

    // Lets `steps` seconds pass, both devices seeing the same clock.
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            now_ += 1s;
            Step();
        }
        now_ += 1s;  // what the last step made leaves the lines
        logOut_ += log_.Poll(now_);
        fmsOut_ += fms_.Poll(now_);
    }

    // The moments, decoded with `database`.
    std::vector<Moment> Moments(const SignalDatabase& database) const
    {
        std::vector<Moment> moments(framesMade_.size());
        // The twin makes one T1, one T2 and one T5 in every step, in that order.
        std::size_t t1 = 0, t2 = 0, t5 = 0;
        std::string_view text = fmsOut_;
        for (std::size_t from = 0, at; (at = text.find("\r\n", from)) != std::string_view::npos;
             from = at + 2) {
            const auto fields = Fields(text.substr(from, at - from));
            if (fields[0] == "T1" && t1 < moments.size())
                moments[t1++].t1 = fields;
            else if (fields[0] == "T2" && t2 < moments.size())
                moments[t2++].t2 = fields;
            else if (fields[0] == "T5" && t5 < moments.size())
                moments[t5++].t5 = fields;
        }
        EXPECT_EQ(t1, moments.size());
        EXPECT_EQ(t2, moments.size());
        EXPECT_EQ(t5, moments.size());

        std::string_view stream = logOut_;
        EXPECT_TRUE(stream.starts_with("LOG mode\r\n"));
        stream.remove_prefix(std::min<std::size_t>(stream.size(), 10));
        DecodedMessage decoded;
        std::size_t step = 0;
        for (std::int64_t index = 0; index < framesMade_.back(); ++index) {
            const std::size_t length = stream.empty() ? 0 : static_cast<unsigned char>(stream[0]);
            if (length < 5 || length > stream.size()) {
                ADD_FAILURE() << "stream frame " << index << " is broken";
                break;
            }
            const auto frame = CanFrameOfStream(stream.substr(0, length));
            stream.remove_prefix(length);
            while (framesMade_[step] <= index)
                ++step;
            if (!frame || !database.Decode(frame->id, frame->extended, frame->Data(), decoded))
                continue;
            Moment& m = moments[step];
            for (const DecodedSignal& s : decoded.signals) {
                const std::string& message = decoded.message->name;
                // VW carries one axle a frame, numbered in its location's high nibble.
                if (message != "VW")
                    m.signals[message + '.' + s.signal->name] = s;
                else if (s.signal->name == "AxleWeight")
                    m.signals["VW.AxleWeight." + std::to_string(decoded.signals[0].raw >> 4)] = s;
            }
        }
        return moments;
    }

private:
    void Step()
    {
        logOut_ += log_.Poll(now_);
        fmsOut_ += fms_.Poll(now_);
        framesMade_.push_back(log_.LogFramesSent());
    }

    OrvexDevice log_, fms_;
    Clock::time_point now_ = Clock::time_point{} + 1h;
    std::vector<std::int64_t> framesMade_;  // LOG frames made by the end of each step
    std::string logOut_, fmsOut_;
};

struct Agreement {
    const char* signal;  // "MESSAGE.Signal"
    int frame;           // 1: T1, 2: T2, 5: T5
    int field;           // after the tag
    double perUnit;      // the field's value in the signal's unit
    double tolerance;    // half the field's last digit and half the signal's resolution
};

const Agreement Agreements[] = {
    {"CCVS.WheelBasedVehicleSpeed", 1, 1, 1, 0.05 + 0.002},
    {"TCO1.TachographVehicleSpeed", 1, 1, 1, 0.05 + 0.002},
    {"EEC1.EngineSpeed", 1, 2, 1, 0.5 + 0.0625},
    {"LFE.EngineFuelRate", 1, 3, 1, 0.05 + 0.025},
    {"DD.FuelLevel1", 1, 4, 1, 0.05 + 0.2},
    {"VW.AxleWeight.1", 1, 5, 1, 0.5 + 0.25},
    {"VW.AxleWeight.2", 1, 6, 1, 0.5 + 0.25},
    {"VW.AxleWeight.3", 1, 7, 1, 0.5 + 0.25},
    {"ET1.EngineCoolantTemperature", 1, 10, 1, 0.5},
    {"EEC2.AcceleratorPedalPosition1", 1, 11, 1, 0.05 + 0.2},
    {"EEC1.ActualEnginePercentTorque", 1, 12, 1, 0.5},
    {"ETC2.TransmissionCurrentGear", 1, 21, 1, 0},
    {"ETC2.TransmissionSelectedGear", 1, 21, 1, 0},
    {"PTODE.AtLeastOnePTOEngaged", 1, 25, 1, 0},
    {"CCVS.BrakeSwitch", 1, 27, 1, 0},
    {"EBC1.EBSBrakeSwitch", 1, 27, 1, 0},
    {"AT1T1I.DieselExhaustFluidTankLevel", 1, 28, 1, 0.05 + 0.2},
    {"VDHR.HighResolutionTotalVehicleDistance", 2, 1, 1, 0.0005 + 0.0025},
    {"LFC.EngineTotalFuelUsed", 2, 2, 1, 0.05 + 0.25},
    {"HRLFC.HighResolutionEngineTotalFuelUsed", 2, 2, 1, 0.05 + 0.0005},
    // T2 counts whole seconds; the message 0.05 h.
    {"HOURS.EngineTotalHoursOfOperation", 2, 17, 1.0 / 3600, (1 + 90) / 3600.0},
    {"TCO1.Driver1WorkingState", 5, 1, 1, 0},
    {"TCO1.Driver2WorkingState", 5, 2, 1, 0},
    {"TCO1.VehicleMotion", 5, 3, 1, 0},
    {"TCO1.Driver1CardPresence", 5, 5, 1, 0},
    {"TCO1.VehicleOverspeed", 5, 6, 1, 0},
    {"TCO1.Driver2CardPresence", 5, 8, 1, 0},
    {"TCO1.TachographOutputShaftSpeed", 5, 13, 1, 0.5 + 0.0625},
};

TEST(FmsTraffic, CarriesTheValuesFmsModePrintsAtTheSameMoment)
{
    const DbcResult dbc = ReadDbc(BuiltInFmsDbc());
    ASSERT_TRUE(dbc.ok) << dbc.error.text;
    SignalDatabase database;
    database.Add(dbc.messages);

    Twins twins;
    twins.Run(90);  // from standing through pulling away to cruising
    const auto moments = twins.Moments(database);

    std::map<std::string, int> compared, disagreed;
    std::map<std::string, std::string> first;  // the first disagreement of each signal
    for (const Moment& m : moments) {
        if (m.t1.size() != 30 || m.t2.size() != 24 || m.t5.size() != 18)
            continue;
        for (const Agreement& a : Agreements) {
            const auto found = m.signals.find(a.signal);
            if (found == m.signals.end())
                continue;
            const DecodedSignal& s = found->second;
            const std::string& field = (a.frame == 1 ? m.t1 : a.frame == 2 ? m.t2 : m.t5)[a.field];
            ++compared[a.signal];
            if (s.state == SignalState::Value &&
                std::abs(s.value - std::stod(field) * a.perUnit) <= a.tolerance)
                continue;
            if (disagreed[a.signal]++ == 0)
                first[a.signal] = SignalValueText(s) + " beside T" + std::to_string(a.frame) +
                                  " field " + std::to_string(a.field) + " " + field;
        }
    }
    for (const auto& [signal, count] : disagreed)
        ADD_FAILURE() << signal << " disagrees " << count << " of " << compared[signal]
                      << " times, first: " << first[signal];
    // Each value is compared at most moments; the one-second messages come a little less often
    // than the text frames at the default traffic rate.
    for (const Agreement& a : Agreements)
        EXPECT_GE(compared[a.signal], std::string_view(a.signal).starts_with("VW.") ? 10 : 40)
            << a.signal;
}

// The demo truck in LOG mode, its text frames off (they do not touch the traffic): what it sent
// over `lead` and then over `window`, which begins at `windowStart` in the text returned.
std::string DemoTruckTraffic(std::chrono::milliseconds lead, std::chrono::milliseconds window,
                             std::size_t& windowStart)
{
    DeviceOptions options = DemoDevice::DemoOptions();
    options.config.repeat = {};
    OrvexDevice device(options);
    auto now = Clock::time_point{} + 1h;
    device.Poll(now);
    device.Receive("#LOG\r\n", now);
    std::string out;
    for (auto t = 0ms; t < lead; t += 1ms)
        out += device.Poll(now += 1ms);
    windowStart = out.size();
    for (auto t = 0ms; t < window; t += 1ms)
        out += device.Poll(now += 1ms);
    return out;
}

// The program's demo shows what a truck sends, so that a coverage report over it finds every
// message at the standard's rate.
TEST(FmsTraffic, TheDemoTruckSendsEachMessageAtTheDatabasesRepetitionRate)
{
    const DbcResult dbc = ReadDbc(BuiltInFmsDbc());
    ASSERT_TRUE(dbc.ok) << dbc.error.text;
    SignalDatabase database;
    database.Add(dbc.messages);

    constexpr int Seconds = 30;
    std::size_t windowStart = 0;
    // Two seconds first for the bus report and the first frames.
    const std::string out = DemoTruckTraffic(2000ms, std::chrono::seconds(Seconds), windowStart);
    ASSERT_TRUE(out.starts_with("LOG mode\r\n"));

    // The frames whose first byte came in the window.
    std::map<std::string, int> counts;
    for (std::size_t at = 10; at < out.size();) {
        const std::size_t length = static_cast<unsigned char>(out[at]);
        if (length < 5 || at + length > out.size())
            break;
        const auto frame = CanFrameOfStream(std::string_view(out).substr(at, length));
        if (const MessageDefinition* m = frame ? database.Find(frame->id, frame->extended) : nullptr;
            m && at >= windowStart)
            ++counts[m->name];
        at += length;
    }
    int checked = 0;
    for (const MessageDefinition& m : database.Messages()) {
        if (!counts.contains(m.name))
            continue;  // not on this truck
        const double expected = Seconds * 1000.0 / m.cycleTimeMs;
        EXPECT_NEAR(counts[m.name], expected, 1 + expected * 0.02) << m.name;
        ++checked;
    }
    EXPECT_GE(checked, 19);
}

// FMS1 says what the device prints in the readable table's last line, "FMS: 2.0 Diag:0 Req:0":
// the truck's support bits, decoded by the database, and the standard version the truck follows,
// four digits in bytes 1 to 4 that the database leaves out. That version is the truck's, whatever
// edition of the standard the database describes.
TEST(FmsTraffic, FmsOneAnnouncesTheVersionAndSupportThatTheReadableTablePrints)
{
    const DbcResult dbc = ReadDbc(BuiltInFmsDbc());
    ASSERT_TRUE(dbc.ok) << dbc.error.text;
    SignalDatabase database;
    database.Add(dbc.messages);

    std::size_t windowStart = 0;
    const std::string out = DemoTruckTraffic(0ms, 12000ms, windowStart);  // FMS1: every 10 s
    ASSERT_TRUE(out.starts_with("LOG mode\r\n"));

    std::optional<CanFrame> fms1;
    DecodedMessage decoded;
    for (std::size_t at = 10; at < out.size() && !fms1;) {
        const std::size_t length = static_cast<unsigned char>(out[at]);
        if (length < 5 || at + length > out.size())
            break;
        const auto frame = CanFrameOfStream(std::string_view(out).substr(at, length));
        if (frame && database.Decode(frame->id, frame->extended, frame->Data(), decoded) &&
            decoded.message->name == "FMS1")
            fms1 = frame;
        at += length;
    }
    ASSERT_TRUE(fms1) << "no FMS1 in " << out.size() << " bytes";
    std::map<std::string, std::uint64_t> support;
    for (const DecodedSignal& s : decoded.signals)
        support[s.signal->name] = s.raw;
    const auto data = fms1->Data();
    ASSERT_EQ(data.size(), 8u);
    const std::string version = {char(data[1]), char(data[2]), '.', char(data[3]), char(data[4])};
    EXPECT_EQ(version, "02.00");

    DeviceConfig config;
    VehicleState vehicle;
    StoredData stored;
    const std::string table = ReadableTable({config, vehicle, stored, 29, "3.4.44"});
    const std::size_t at = table.rfind("FMS: ");
    ASSERT_NE(at, std::string::npos) << table;
    double printedVersion = 0;
    unsigned diag = 9, req = 9;
    ASSERT_EQ(std::sscanf(table.c_str() + at, "FMS: %lf Diag:%u Req:%u", &printedVersion, &diag,
                          &req),
              3)
        << table.substr(at);
    EXPECT_DOUBLE_EQ(printedVersion, std::stoi(version.substr(0, 2)) +
                                         std::stoi(version.substr(3, 2)) / 100.0);
    EXPECT_EQ(support["FMSDiagnosticsSupported"], diag);
    EXPECT_EQ(support["FMSRequestsSupported"], req);
}

}  // namespace
}  // namespace tv::sim::test
