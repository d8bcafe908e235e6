/*
 * Produces the CAN traffic of a simulated truck as stream frames, with data worked out from the
 * vehicle's state and stored totals. Start has to run first, as it gives every table entry a due
 * time and a zero count; until then Due returns nothing. Due repeatedly takes the earliest
 * message, encodes it and moves its due time on by its period, scaled so that the mix keeps its
 * proportions at the rate the serial line can carry. BusReportFrame is independent of this
 * schedule.
 */
#include "sim/CanTraffic.h"

#include <algorithm>
#include <cmath>

#include "canmon/StreamFrame.h"
#include "sim/DeviceOptions.h"
#include "sim/StoredData.h"
#include "sim/VehicleModel.h"

namespace tv::sim {

namespace {

// Eight data bytes, 0xFF where a signal is not available, as J1939 has it.
struct Data {
    unsigned char b[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The limits here and below (250, 0xFAFF, 0xFAFFFFFF) are the top of J1939's valid range, so a
    // large value saturates instead of turning into an error or "not available" code.
    void U8(int at, double value) { b[at] = static_cast<unsigned char>(Clamp(value, 250)); }
    void U16(int at, double value)
    {
        // Low byte first: 1200 rpm at 0.125 a bit is 9600, 0x2580, stored as 0x80 0x25.
        const auto v = static_cast<std::uint32_t>(Clamp(value, 64255));
        b[at] = v & 0xFF;
        b[at + 1] = (v >> 8) & 0xFF;
    }
    void U32(int at, double value)
    {
        const auto v = static_cast<std::uint32_t>(Clamp(value, 4211081215.0));
        for (int i = 0; i < 4; ++i)
            b[at + i] = (v >> (8 * i)) & 0xFF;
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(b), 8); }
    static double Clamp(double value, double max)
    {
        // Callers pass values already scaled and offset; a negative result becomes 0.
        return std::clamp(std::round(value), 0.0, max);
    }
};

int Two(bool on)
{
    return on ? 1 : 0;  // a J1939 two-bit state: 00 off, 01 on
}

int FrameLength(const CanMessage& m)
{
    // 14 bytes on the serial line for a 29-bit identifier, 12 for an 11-bit one. This has to agree
    // with what BuildStreamFrame makes of eight data bytes, or the line's capacity is worked out
    // wrongly.
    return (m.extended ? 5 : 3) + 8 + 1;
}

}  // namespace

const std::vector<CanMessage>& TruckMessages()
{
    // The position in this table indexes the due times and counts, and the name selects the branch
    // in MessageData; an entry without a branch goes out as eight 0xFF bytes. Periods are in
    // milliseconds and must not be 0, since they are used as divisors.
    static const std::vector<CanMessage> messages = {
        {"EEC1", true, 0x0CF00400, 20},   {"EEC2", true, 0x0CF00300, 50},
        {"TCO1", true, 0x0CFE6CEE, 50},   {"CCVS", true, 0x18FEF100, 100},
        {"LFE", true, 0x18FEF200, 100},   {"EBC1", true, 0x18F0010B, 100},
        {"ETC2", true, 0x18F00503, 100},  {"VDHR", true, 0x18FEC1EE, 1000},
        {"ET1", true, 0x18FEEE00, 1000},  {"DD", true, 0x18FEFC17, 1000},
        {"AMB", true, 0x18FEF500, 1000},  {"LFC", true, 0x18FEE900, 1000},
        {"HOURS", true, 0x18FEE500, 1000}, {"VW", true, 0x18FEEA27, 1000},
        {"HRLFC", true, 0x18FD0900, 1000}, {"SERV", true, 0x18FEC017, 1000},
        {"FMS1", true, 0x18FDD100, 10000}, {"PTODE", true, 0x18FDA400, 100},
        {"AT1T1I", true, 0x18FE5600, 1000}, {"BODY1", false, 0x0F6, 50},
        {"BODY2", false, 0x384, 100},     {"BODY3", false, 0x3E8, 200},
        {"BODY4", false, 0x5A0, 500},
    };
    return messages;
}

std::string MessageData(const CanMessage& m, const VehicleState& v, const StoredData& stored,
                        std::uint32_t count)
{
    Data d;
    const std::string name = m.name;
    if (name == "EEC1") {
        d.b[0] = 0xF3;
        // Percentages of torque carry an offset of 125, so 40 % is sent as 165 and -10 % as 115.
        d.U8(1, v.torquePercent + 125);
        d.U8(2, v.torquePercent + 125);
        d.U16(3, v.engineRpm / 0.125);
        d.b[5] = 0x00;  // source address of the engine
        d.b[6] = 0xF0;
        d.U8(7, v.torquePercent + 125);
    } else if (name == "EEC2") {
        d.b[0] = 0xF0 | (v.pedalPercent == 0 ? 0x01 : 0x00);
        d.U8(1, v.pedalPercent / 0.4);
        d.U8(2, v.loadPercent);
    } else if (name == "TCO1") {
        // Each driver state has three bits, so it must stay within 0 to 7 or it runs into its
        // neighbour; bit 6 tells that the truck moves.
        d.b[0] = static_cast<unsigned char>(v.driver1State | (v.driver2State << 3) |
                                            ((v.speedKmh > 0 ? 1 : 0) << 6));
        d.b[1] = static_cast<unsigned char>((v.driver1Id.empty() ? 0 : 1) << 4 |
                                            (v.overSpeed ? 1 : 0) << 6);
        d.b[2] = static_cast<unsigned char>((v.driver2Id.empty() ? 0 : 1) << 4);
        d.b[3] = 0x00;
        // A fixed 24.6 shaft turns a minute per km/h: 80 km/h gives 1968 rpm, sent as 15744.
        d.U16(4, v.speedKmh * 24.6 / 0.125);
        d.U16(6, v.speedKmh * 256);
    } else if (name == "CCVS") {
        d.b[0] = static_cast<unsigned char>(0xF0 | Two(v.speedKmh == 0) << 2);
        d.U16(1, v.speedKmh * 256);
        d.b[3] = static_cast<unsigned char>(Two(v.cruise) | Two(v.brake) << 4 | Two(v.clutch) << 6);
        d.b[6] = static_cast<unsigned char>(0xE0 | (v.pto ? 5 : 0));
    } else if (name == "LFE") {
        d.U16(0, v.fuelRateLph / 0.05);
        // With no fuel flowing the economy is sent as 0, which avoids the division. At 80 km/h and
        // 25 l/h it is 3.2 km/l, sent as 1638.
        d.U16(2, (v.fuelRateLph > 0 ? v.speedKmh / v.fuelRateLph : 0) * 512);
        d.U16(4, 3.1 * 512);
        d.U8(6, v.pedalPercent / 0.4);
    } else if (name == "EBC1") {
        // ASR and ABS passive, the EBS brake switch in the top two bits.
        d.b[0] = static_cast<unsigned char>(Two(v.brake) << 6);
        d.U8(1, v.brake ? 35 / 0.4 : 0);
    } else if (name == "ETC2") {
        d.U8(0, v.gear + 125);
        d.U8(3, v.gear + 125);
    } else if (name == "VDHR") {
        d.U32(0, stored.t2[DistanceKm] * 200);  // 5 m
        // The trip distance is derived from the total and starts again every 1000 km: at 123456.5
        // km it is 456.5 km, sent as 91300.
        d.U32(4, std::fmod(stored.t2[DistanceKm], 1000) * 200);
    } else if (name == "ET1") {
        d.U8(0, v.coolantC + 40);
        d.U8(1, v.fuelTempC + 40);
        // Kelvin in steps of 1/32: 90 °C is 363 K, sent as 11616.
        d.U16(2, (v.oilC + 273) / 0.03125);
    } else if (name == "DD") {
        d.U8(1, v.fuelLevelPercent / 0.4);
    } else if (name == "AMB") {
        d.U16(3, (v.ambientC + 273) / 0.03125);
    } else if (name == "LFC") {
        d.U32(0, std::fmod(stored.t2[FuelL], 500) / 0.5);
        d.U32(4, stored.t2[FuelL] / 0.5);
    } else if (name == "HOURS") {
        d.U32(0, stored.t2[EngineS] / 3600 / 0.05);
    } else if (name == "VW") {
        // One axle per frame, taken in turn by this message's own count, so three frames cover the
        // truck. The first has 0x1F in byte 0, the third 0x3F.
        const int axle = static_cast<int>(count % 3);
        // The axle counted from the front in the high nibble; no tyre: the whole axle.
        d.b[0] = static_cast<unsigned char>((axle + 1) << 4 | 0x0F);
        d.U16(1, v.axleKg[axle] / 0.5);
    } else if (name == "HRLFC") {
        d.U32(0, std::fmod(stored.t2[FuelL], 1000) / 0.001);
        d.U32(4, stored.t2[FuelL] / 0.001);
    } else if (name == "SERV") {
        d.b[0] = 0x00;
        // Distance left in a 60000 km service interval, 5 km a bit with an offset of 32127 so that
        // overdue distances could be expressed. At 45000 km, 15000 km remain: 3000 + 32127 =
        // 35127.
        d.U16(1, (60000 - std::fmod(stored.t2[DistanceKm], 60000)) / 5 + 32127);
    } else if (name == "FMS1") {
        d.b[0] = 0xF0;  // diagnostics and requests not supported
        d.b[1] = '0';   // standard version "02.00", the "FMS: 2.0" of the readable table
        d.b[2] = '2';
        d.b[3] = '0';
        d.b[4] = '0';
    } else if (name == "PTODE") {
        d.b[6] = static_cast<unsigned char>(0xFC | Two(v.pto));  // at least one PTO engaged
    } else if (name == "AT1T1I") {
        d.U8(0, v.adBluePercent / 0.4);
    } else if (name == "BODY1") {
        d.b[0] = static_cast<unsigned char>(count & 0x0F);  // rolling counter
        d.U16(1, v.speedKmh * 100);
        d.U8(3, v.pedalPercent * 2);
        d.b[4] = static_cast<unsigned char>(v.brake ? 1 : 0);
        d.b[5] = 0;
        d.b[6] = 0;
        // The checksum is the low byte of the sum of bytes 0 to 6, so it has to be computed after
        // all of them are set.
        unsigned sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += d.b[i];
        d.b[7] = static_cast<unsigned char>(sum & 0xFF);
    } else if (name == "BODY2") {
        const unsigned char fixed[8] = {0xC0, 0xC0, 0x00, 0x00, 0x00, 0xE0, 0xFF, 0xFF};
        // Copied before byte 2 is set, since the copy would overwrite it.
        std::copy(fixed, fixed + 8, d.b);
        d.b[2] = static_cast<unsigned char>(v.speedKmh > 0 ? 0x10 : 0x00);
    } else if (name == "BODY3") {
        d.U8(0, v.batteryV * 5);
        d.U8(1, v.ambientC + 40);
        d.b[2] = static_cast<unsigned char>(count & 0xFF);
    } else if (name == "BODY4") {
        d.b[0] = 0x00;  // doors closed
        d.b[1] = static_cast<unsigned char>(v.brake ? 0x03 : 0x00);  // stop lamps
        d.b[2] = 0x01;  // dipped beam
    }
    return d.Text();
}

std::string BusReportFrame(const BusReport& report)
{
    // The bit rates go high byte first, unlike the signals in Data: 500 becomes 0x01 0xF4.
    const char data[6] = {0x11, static_cast<char>(report.state),
                          static_cast<char>(report.can1Kbps >> 8),
                          static_cast<char>(report.can1Kbps & 0xFF),
                          static_cast<char>(report.padKbps >> 8),
                          static_cast<char>(report.padKbps & 0xFF)};
    // The explicit length matters because the data may contain zero bytes.
    return BuildStreamFrame(false, ServiceFrameId, std::string_view(data, 6));
}

double CanTraffic::StandardRate()
{
    // Frames a second with every message at its own period, 187.1 for the present table.
    double rate = 0;
    for (const CanMessage& m : TruckMessages())
        rate += 1000.0 / m.periodMs;
    return rate;
}

double CanTraffic::EffectiveRate(double framesPerSecond, int lineRate, double lineShare)
{
    // Written as a negation so that a NaN rate also gives 0.
    if (!(framesPerSecond > 0) || lineRate <= 0)
        return 0;
    double frames = 0, bytes = 0;
    for (const CanMessage& m : TruckMessages()) {
        frames += 1000.0 / m.periodMs;
        bytes += 1000.0 / m.periodMs * FrameLength(m);
    }
    // A byte takes ten bits on the line. The table's mix averages about 13.6 bytes a frame, so
    // 115200 baud at a full share carries about 847 frames a second, whatever higher rate is asked
    // for.
    const double carried = lineShare * (lineRate / 10.0) / (bytes / frames);
    return std::min(framesPerSecond, carried);
}

void CanTraffic::Start(Clock::time_point now)
{
    const auto& messages = TruckMessages();
    // Entries are staggered by 3 ms each, wrapped to stay within their own period: BODY1, at index
    // 19 with a 50 ms period, starts after 57 % 50 = 7 ms.
    next_.assign(messages.size(), now);
    counts_.assign(messages.size(), 0);
    // Spread the first frames so that the messages do not all go out in one burst.
    for (std::size_t i = 0; i < messages.size(); ++i)
        next_[i] = now + std::chrono::milliseconds(static_cast<int>(i) * 3 % messages[i].periodMs);
}

std::string CanTraffic::Due(Clock::time_point now, double framesPerSecond, int lineRate,
                            double lineShare, const VehicleState& vehicle,
                            const StoredData& stored, std::size_t maxBytes)
{
    const double rate = EffectiveRate(framesPerSecond, lineRate, lineShare);
    const auto& messages = TruckMessages();
    if (rate <= 0 || next_.size() != messages.size())
        return {};
    // Below 1 shortens all periods alike: at twice the standard rate it is 0.5 and EEC1 goes out
    // every 10 ms instead of 20.
    const double scale = StandardRate() / rate;
    std::string out;
    // The size is checked before a frame is added, so the result can exceed maxBytes by part of
    // one frame. Messages left over stay due for the next call.
    while (out.size() < maxBytes) {
        const auto earliest = std::min_element(next_.begin(), next_.end());
        if (*earliest > now)
            break;
        const std::size_t i = static_cast<std::size_t>(earliest - next_.begin());
        const CanMessage& m = messages[i];
        // The count belongs to this message alone, which keeps its rolling counter and axle order
        // free of gaps.
        out += BuildStreamFrame(m.extended, m.id, MessageData(m, vehicle, stored, counts_[i]++));
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(m.periodMs * scale));
        // Added to the due time rather than to now, so that late calls do not lower the average
        // rate.
        next_[i] += period;
        if (next_[i] < now - std::chrono::seconds(1))
            next_[i] = now;  // after a stall, carry on instead of catching up in a burst
    }
    return out;
}

}  // namespace tv::sim
