/*
 * Feeds hand-made CAN frames to an FmsCoverage built over a four-message database and checks its
 * counts, mean periods, verdict texts, text report and CSV. The helpers build definitions and
 * frames, so each test goes the same way: database, coverage, Add with a time in microseconds,
 * then queries on the rows. The replaced allocation operators count for the whole binary, gtest
 * included, so a test compares the counter before and after a stretch of code and never relies on
 * its absolute value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "canmon/FmsCoverage.h"

// Counts the allocations of this test binary, to show that a frame costs none.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Initialised at compile time, so allocations made by static initialisers before main are counted
// properly too.
std::atomic<long> allocations{0};
}
// Every form that a plain delete may meet is replaced, so that what one allocates the other frees
// (the library's temporary buffers come from the no-throw form).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    // malloc(0) may return null, which the caller would take for a failed allocation, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size)
{
    // Going through the no-throw form keeps the counting in one place: each request adds one,
    // whichever form it came in by.
    if (void* p = operator new(size, std::nothrow))
        return p;
    // The throwing form must never return null, since callers do not check for it.
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The compiler may choose this sized form for a plain delete. free needs no size, so it is
// ignored.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
// Called when a constructor throws inside a new (std::nothrow) expression.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace tv {
namespace {

// startBit counts from 0 at the lowest bit of the first byte, so 16 is the start of the third
// byte. The physical value is raw * factor + offset.
SignalDefinition Signal(std::string name, int startBit, int length, double factor, double offset,
                        std::string unit)
{
    SignalDefinition s;
    s.name = std::move(name);
    s.startBit = startBit;
    s.length = length;
    s.factor = factor;
    s.offset = offset;
    s.unit = std::move(unit);
    return s;
}

// A cycleMs of 0 means that the standard gives no repetition; the verdict then makes no comparison
// of rates.
MessageDefinition Message(std::string name, std::uint32_t id, bool extended, int cycleMs,
                          std::vector<SignalDefinition> signals)
{
    MessageDefinition m;
    m.name = std::move(name);
    m.id = id;
    m.extended = extended;
    m.cycleTimeMs = cycleMs;
    m.signals = std::move(signals);
    return m;
}

// A small FMS database: two J1939 messages, one without a repetition, one 11-bit message.
SignalDatabase Database()
{
    SignalDefinition torque = Signal("ActualEngineTorque", 16, 8, 1, -125, "%");
    SignalDefinition speed = Signal("EngineSpeed", 24, 16, 0.125, 0, "rpm");
    // Bits 28 and 29 are bits 4 and 5 of the fourth byte: 0x10 gives raw 1.
    SignalDefinition brake = Signal("BrakeSwitch", 28, 2, 1, 0, "");
    // The comma and the quotes in this name make the CSV test go through both quoting and the
    // doubling of quotes.
    brake.valueNames = {{0, "Released"}, {1, "Pressed, \"hard\""}};
    SignalDatabase db;
    // The report and CSV tests expect their rows in this order. The J1939 ids end in source
    // address FE while the test frames come from others, such as 00 and 17, so a match on the full
    // id would find nothing.
    db.Add({Message("EEC1", 0x0CF004FE, true, 20, {torque, speed}),
            Message("CCVS", 0x18FEF1FE, true, 100,
                    {Signal("WheelBasedVehicleSpeed", 8, 16, 1.0 / 256, 0, "km/h"), brake}),
            Message("FMS1", 0x18FDD1FE, true, 0, {}),
            Message("BODY", 0x0F6, false, 50, {Signal("Counter", 0, 4, 1, 0, "")})});
    return db;
}

// The list must fit into frame.bytes, as std::copy does not check the room.
CanFrame Frame(std::uint32_t id, bool extended, std::initializer_list<std::uint8_t> bytes)
{
    CanFrame frame;
    frame.id = id;
    frame.extended = extended;
    frame.length = static_cast<std::uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), frame.bytes.begin());
    return frame;
}

// EEC1 from the engine at 1250.5 rpm (10004 = 0x2714) and 25 % torque.
CanFrame Eec1(std::uint8_t torqueRaw = 150)
{
    // Multi-byte values go low byte first, hence 0x14 before 0x27. A torqueRaw of 0xFF means not
    // available; the default 150 gives 150 - 125 = 25 %.
    return Frame(0x0CF00400, true, {0xF3, 0x7D, torqueRaw, 0x14, 0x27, 0x00, 0xF0, 0x7D});
}

// Returns a reference into the coverage's own rows, so one taken before a later Add shows the new
// counts as well. An unknown name throws, which fails the test instead of checking a wrong row.
const MessageCoverage& Row(const FmsCoverage& coverage, std::string_view name)
{
    for (const MessageCoverage& row : coverage.Messages())
        if (row.message->name == name)
            return row;
    throw std::invalid_argument("no such message");
}

// The standard's cycle is in milliseconds, the period between frames in microseconds. The name
// becomes part of the gtest name, so it must be unique and hold only letters and digits.
struct VerdictCase {
    const char* name;
    int cycleMs;
    int frames;
    std::int64_t periodMicros;
    const char* verdict;
};

class CoverageVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(CoverageVerdictTest, ComparesTheMeanPeriodWithTheStandards)
{
    const VerdictCase& c = GetParam();
    SignalDatabase db;
    // The frames below carry no bytes and the message has no signals: the verdict depends on times
    // and counts alone.
    db.Add({Message("CCVS", 0x18FEF1FE, true, c.cycleMs, {})});
    FmsCoverage coverage(db);
    // A clock of any origin, negative too: only differences count.
    for (int i = 0; i < c.frames; ++i)
        coverage.Add(-5'000'000 + i * c.periodMicros, Frame(0x18FEF117, true, {}));
    EXPECT_EQ(CoverageVerdict(coverage.Messages().at(0)), c.verdict);
}

// The cases sit on the limits. Eleven frames have ten gaps, so 150,000 us apart they span 1.5 s
// and average 150 ms, exactly 1.5 times the 100 ms asked and still accepted, while 150.1 ms is
// slower. At the other end, half the period, 50 ms, is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Rates, CoverageVerdictTest,
    ::testing::Values(
        VerdictCase{"NotSeen", 100, 0, 0, "not seen"},
        VerdictCase{"Once", 100, 1, 0, "seen once, too few frames to measure its rate"},
        VerdictCase{"AsAsked", 100, 50, 100'000, "seen, as often as the standard asks"},
        VerdictCase{"HalfAgainIsStillAsAsked", 100, 11, 150'000,
                    "seen, as often as the standard asks"},
        VerdictCase{"JustBeyondHalfAgain", 100, 11, 150'100,
                    "seen, slower than the standard's 100 ms"},
        VerdictCase{"HalfTheRate", 100, 5, 200'000, "seen, slower than the standard's 100 ms"},
        VerdictCase{"HalfThePeriodIsStillAsAsked", 100, 5, 50'000,
                    "seen, as often as the standard asks"},
        VerdictCase{"MoreOften", 1000, 5, 100'000, "seen, more often than the standard's 1000 ms"},
        VerdictCase{"NoRepetitionGiven", 0, 3, 100'000, "seen, the standard gives no repetition"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FmsCoverage, KeepsARowForEveryMessageAndFindsJ1939MessagesByTheirGroup)
{
    const SignalDatabase db = Database();
    FmsCoverage coverage(db);
    coverage.Add(1'000'000, Eec1());
    // Another priority and source address: the same parameter group.
    coverage.Add(1'020'000, Frame(0x18F00417, true, {0xF3, 0x7D, 0x96, 0x00, 0x28, 0, 0xF0, 0x7D}));
    // Group FEF2 is not in the database: the frame gets no row, yet it counts in the total and
    // among those of no FMS message.
    coverage.Add(1'030'000, Frame(0x18FEF200, true, {1, 2, 3, 4, 5, 6, 7, 8}));  // not FMS
    // An 11-bit frame has no parameter group and is found by its id.
    coverage.Add(1'040'000, Frame(0x0F6, false, {0x05}));

    ASSERT_EQ(coverage.Messages().size(), 4u);
    EXPECT_EQ(coverage.SeenCount(), 2u);
    EXPECT_EQ(coverage.SummaryLine(), "2 of 4 FMS messages seen");
    // The span runs from the first frame to the last of any message: 1.040 s - 1.000 s.
    EXPECT_EQ(coverage.FramesLine(), "4 frames in 0.040 s, 1 of them of no FMS message");
    const MessageCoverage& eec1 = Row(coverage, "EEC1");
    EXPECT_EQ(eec1.frames, 2u);
    EXPECT_EQ(eec1.firstMicros, 1'000'000);
    EXPECT_EQ(eec1.lastMicros, 1'020'000);
    // Two frames make one gap, so 20,000 us / 1 = 20 ms. With fewer than two there is no mean, and
    // value() would throw.
    EXPECT_DOUBLE_EQ(eec1.MeanPeriodMs().value(), 20.0);
    EXPECT_EQ(CoverageVerdict(eec1), "seen, as often as the standard asks");
    // The newest frame's values: 0x2800 / 8 = 1280 rpm.
    const DecodedMessage newest = coverage.Newest(eec1);
    // An ASSERT, because the next line indexes the second signal.
    ASSERT_EQ(newest.signals.size(), 2u);
    EXPECT_EQ(SignalValueText(newest.signals[1]), "1280 rpm");
    EXPECT_EQ(Row(coverage, "CCVS").frames, 0u);
    EXPECT_EQ(CoverageVerdict(Row(coverage, "CCVS")), "not seen");
    EXPECT_EQ(Row(coverage, "BODY").frames, 1u);

    // Clear resets the counts, those of the signals too, but keeps the rows; otherwise Row would
    // throw below.
    coverage.Clear();
    EXPECT_EQ(coverage.SeenCount(), 0u);
    EXPECT_EQ(coverage.Frames(), 0u);
    EXPECT_EQ(coverage.FramesLine(), "0 frames in 0.000 s, 0 of them of no FMS message");
    EXPECT_EQ(Row(coverage, "EEC1").frames, 0u);
    EXPECT_EQ(Row(coverage, "EEC1").signals[0].valueFrames, 0u);
}

TEST(FmsCoverage, TellsTheSignalsSentAsNotAvailableInEveryFrameOrInSome)
{
    const SignalDatabase db = Database();
    FmsCoverage coverage(db);
    // Torque not available (0xFF) at first, then with a value; the speed never available.
    coverage.Add(0, Frame(0x0CF00400, true, {0xF3, 0x7D, 0xFF, 0xFF, 0xFF, 0, 0xF0, 0x7D}));
    // Torque now has raw 0x96 = 150, or 25 %, while the speed stays at 0xFFFF.
    coverage.Add(20'000, Frame(0x0CF00400, true, {0xF3, 0x7D, 0x96, 0xFF, 0xFF, 0, 0xF0, 0x7D}));
    const MessageCoverage& eec1 = Row(coverage, "EEC1");
    EXPECT_EQ(eec1.signals[0].notAvailableFrames, 1u);
    EXPECT_EQ(eec1.signals[0].valueFrames, 1u);
    // The index is the signal's place in its message: 0 is torque, 1 is speed. A signal missing
    // from every frame counts as never available and not as sometimes missing, so the two answers
    // do not overlap.
    EXPECT_TRUE(eec1.SometimesNotAvailable(0));
    EXPECT_FALSE(eec1.NeverAvailable(0));
    EXPECT_TRUE(eec1.NeverAvailable(1));
    EXPECT_FALSE(eec1.SometimesNotAvailable(1));

    const DecodedMessage newest = coverage.Newest(eec1);
    EXPECT_EQ(CoverageSignalText(eec1, newest.signals[0], 0),
              "25 % (not available in some frames)");
    EXPECT_EQ(CoverageSignalText(eec1, newest.signals[1], 1), "not available (in every frame)");
    // Available again after a value: the newest says not available, some frames had a value.
    coverage.Add(40'000, Frame(0x0CF00400, true, {0xF3, 0x7D, 0xFF, 0x00, 0x10, 0, 0xF0, 0x7D}));
    // Speed has its first value here, 0x1000 = 4096, / 8 = 512 rpm, so it moves from missing in
    // every frame to missing in some.
    const DecodedMessage later = coverage.Newest(eec1);
    EXPECT_EQ(CoverageSignalText(eec1, later.signals[0], 0), "not available (in some frames)");
    EXPECT_EQ(CoverageSignalText(eec1, later.signals[1], 1),
              "512 rpm (not available in some frames)");
}

TEST(FmsCoverage, ReportsAsAlignedText)
{
    const SignalDatabase db = Database();
    FmsCoverage coverage(db);
    for (int i = 0; i < 3; ++i)
        coverage.Add(10'000'000 + i * 20'000, Eec1(i == 0 ? 0xFF : 150));
    coverage.Add(10'100'000, Frame(0x18FEF100, true, {0xC3, 0x00, 0x50, 0x10, 0xFF, 0xFF, 0xFF}));
    // 0x5080 = 20608, / 256 = 80.5 km/h; this newest value is the one reported, not the earlier
    // 80.
    coverage.Add(10'300'000, Frame(0x18FEF100, true, {0xC3, 0x80, 0x50, 0x10, 0xFF, 0xFF, 0xFF}));

    // Times count from the first frame of the whole log, so CCVS at 10.3 s shows as 0.300 s.
    // Unseen messages keep their table row but get no block of values, and a dash stands for a
    // period that is not known or not given.
    EXPECT_EQ(coverage.Report("FMS coverage of drive.log", "\r\n"),
              "FMS coverage of drive.log\r\n"
              "2 of 4 FMS messages seen\r\n"
              "5 frames in 0.300 s, 0 of them of no FMS message\r\n"
              "\r\n"
              "Message  PGN   Frames  Period ms  Standard ms  Verdict\r\n"
              "EEC1     F004       3       20.0           20  "
              "seen, as often as the standard asks\r\n"
              "CCVS     FEF1       2      200.0          100  "
              "seen, slower than the standard's 100 ms\r\n"
              "FMS1     FDD1       0          -            -  not seen\r\n"
              "BODY     0F6        0          -           50  not seen\r\n"
              "\r\n"
              "EEC1 (F004), newest frame at 0.040 s:\r\n"
              "  ActualEngineTorque  25 % (not available in some frames)\r\n"
              "  EngineSpeed         1250.5 rpm\r\n"
              "\r\n"
              "CCVS (FEF1), newest frame at 0.300 s:\r\n"
              "  WheelBasedVehicleSpeed  80.5 km/h\r\n"
              "  BrakeSwitch             Pressed, \"hard\"\r\n");
    // Without a heading the summary comes first.
    EXPECT_EQ(coverage.Report().rfind("2 of 4 FMS messages seen\n", 0), 0u);
}

TEST(FmsCoverage, WritesCsvQuotedAsRfc4180)
{
    const SignalDatabase db = Database();
    FmsCoverage coverage(db);
    // The speed is 0xFFFF here and 0x5000 = 80 km/h in the next frame, which puts it in the last
    // column, while its newest value is still listed.
    coverage.Add(5'000'000, Frame(0x18FEF100, true, {0xC3, 0xFF, 0xFF, 0x10, 0xFF, 0xFF, 0xFF}));
    coverage.Add(5'100'000, Frame(0x18FEF100, true, {0xC3, 0x00, 0x50, 0x10, 0xFF, 0xFF, 0xFF}));
    coverage.Add(5'250'000, Frame(0x0F6, false, {0x05}));

    // Unlike the text report, the CSV leaves unknown periods and times empty. Only verdicts with a
    // comma are quoted, so "not seen" stays bare.
    EXPECT_EQ(coverage.Csv(),
              "Message,PGN,Frames,First (s),Last (s),Mean period (ms),Standard period (ms),"
              "Verdict,Newest values,Not available in every frame,Not available in some frames\r\n"
              "EEC1,F004,0,,,,20,not seen,,,\r\n"
              "CCVS,FEF1,2,0.000,0.100,100.0,100,\"seen, as often as the standard asks\","
              "\"WheelBasedVehicleSpeed: 80 km/h; BrakeSwitch: Pressed, \"\"hard\"\"\",,"
              "WheelBasedVehicleSpeed\r\n"
              "FMS1,FDD1,0,,,,,not seen,,,\r\n"
              "BODY,0F6,1,0.250,0.250,,50,\"seen once, too few frames to measure its rate\","
              "Counter: 5,,\r\n");
}

TEST(FmsCoverage, QuotesCsvFieldsOnlyWhereTheyNeedIt)
{
    EXPECT_EQ(CsvField("plain text"), "plain text");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    // A line break inside a field is kept as it is; the quotes alone mark it as part of the field.
    EXPECT_EQ(CsvField("two\r\nlines"), "\"two\r\nlines\"");
    EXPECT_EQ(CsvField("one\nline"), "\"one\nline\"");
    EXPECT_EQ(CsvField(""), "");
}

TEST(FmsCoverage, AFrameCostsNoAllocation)
{
    const SignalDatabase db = Database();
    FmsCoverage coverage(db);
    // The frames are built before the count starts. They cover two J1939 messages, a group outside
    // the database and an 11-bit message, so each of these paths is held to no allocation.
    const CanFrame frames[] = {Eec1(), Frame(0x18FEF100, true, {0xC3, 0, 0x50, 0x10}),
                               Frame(0x18FEF200, true, {1, 2}), Frame(0x0F6, false, {5})};
    coverage.Add(0, frames[0]);
    // Nothing that may allocate, such as a gtest check or a string, may stand between this line
    // and the comparison after the loop.
    const long before = allocations.load();
    // Starts at 1 because frame 0 was added before the count began; together they make the 1000
    // frames checked below.
    for (int i = 1; i < 1000; ++i)
        coverage.Add(i * 1000, frames[i % 4]);
    EXPECT_EQ(allocations.load(), before);
    EXPECT_EQ(coverage.Frames(), 1000u);
}

}  // namespace
}  // namespace tv
