// FMS Mode: the text frames, their shapes, their timing, and the stored totals and thresholds.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "DeviceDriver.h"
#include "sim/TextFrames.h"

namespace tv::sim::test {
namespace {

// Empty pieces are kept, and the text after the last separator is a piece too, so callers expect
// one part more than there are closed frames. `by` must not be empty, or the search would never
// move on.
std::vector<std::string> Split(const std::string& text, const std::string& by)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Each frame's first byte with the time (ms after the start) at which the line sent it.
struct Timed {
    std::string text;
    std::vector<int> at;  // per byte
};

// Runs the driver one millisecond at a time, so the step in which a byte appears is its time. `at`
// grows by one entry for each byte of `text`, which lets TimesOf use a position in the text as an
// index into it.
Timed RunTimed(DeviceDriver& driver, int ms)
{
    Timed out;
    for (int t = 1; t <= ms; ++t) {
        const std::string chunk = driver.Run(1ms);
        out.text += chunk;
        out.at.insert(out.at.end(), chunk.size(), t);
    }
    return out;
}

std::vector<int> TimesOf(const Timed& timed, const std::string& start)
{
    std::vector<int> times;
    for (std::size_t at = timed.text.find(start); at != std::string::npos;
         at = timed.text.find(start, at + 1))
        times.push_back(timed.at[at]);
    return times;
}

// The index in `repeat` is the frame's number and the value its period in seconds, 0 for off. The
// suffix differs from a bare CR LF, so a frame is cut out by its full suffix and its fields by the
// semicolons.
DeviceOptions Delimited(std::array<int, 10> repeat, std::uint32_t mask = 0x00FFFFFF)
{
    DeviceOptions options;
    options.config.repeat = repeat;
    options.config.mask = mask;
    options.config.separator = ';';
    options.config.prefix = ">";
    options.config.suffix = "<\r\n";
    return options;
}

struct ShapeCase {
    int frame;            // 0..9
    const char* tag;      // "" for the Spreadsheet line
    std::size_t fields;   // after the tag
};

// Frame 0, the readable table, comes without prefix or suffix and has its own tests below; frame 8
// is the reserved one that sends nothing.
const ShapeCase Shapes[] = {
    {1, "", 39}, {2, "T1", 29}, {3, "T2", 23}, {4, "T5", 17},
    {5, "T6", 13}, {6, "T7", 29}, {7, "TE", 22}, {9, "Tx", 18},
};

class FrameShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FrameShape, HasItsFieldsBetweenPrefixAndSuffixWithTheSeparator)
{
    const ShapeCase& c = GetParam();
    std::array<int, 10> repeat{};
    repeat[c.frame] = 1;
    DeviceDriver driver(Delimited(repeat));
    // With a period of 1 s, a window of 2.5 s leaves the frame due at 2 s time to go out and
    // closes before the one due at 3 s. The fourth part is the empty text after the last suffix.
    const std::string out = driver.RestartFms(2500ms);
    const auto frames = Split(out, "<\r\n");
    ASSERT_EQ(frames.size(), 4u) << out;  // at 0, 1 and 2 s, then nothing
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(frames[i].starts_with(">")) << frames[i];
        auto fields = Split(frames[i].substr(1), ";");
        if (*c.tag) {
            EXPECT_EQ(fields.front(), c.tag);
            fields.erase(fields.begin());
        }
        EXPECT_EQ(fields.size(), c.fields) << frames[i];
        for (const std::string& field : fields)
            EXPECT_FALSE(field.empty()) << frames[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameShape, ::testing::ValuesIn(Shapes));

TEST(FrameShape, TheSpreadsheetLineCarriesOnlyTheMaskedGroupsAfterItsTimeStamp)
{
    // Engine speed (1 field), vehicle weight (3) and the driver IDs (2).
    DeviceDriver driver(Delimited({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 0x2101));
    const std::string frame = Split(driver.RestartFms(100ms), "<\r\n").front();
    const auto fields = Split(frame.substr(1), ";");
    // Mask 0x2101 sets bits 0, 8 and 13: with the time stamp that makes 1 + 1 + 3 + 2 = 7 fields,
    // engine speed at 1, the weights from 2 and the driver IDs at 5 and 6.
    ASSERT_EQ(fields.size(), 7u) << frame;
    EXPECT_TRUE(std::regex_match(fields[0], std::regex(R"(\d+-\d\d:\d\d:\d\d\.\d{3})"))) << fields[0];
    EXPECT_EQ(fields[2], "6900");
    EXPECT_EQ(fields[5], "NLD1234567890123");
    EXPECT_EQ(fields[6], "n/a");
}

TEST(ReadableTable, IsPlainLinesWithoutPrefixOrSuffixFilteredByTheMask)
{
    DeviceDriver driver(Delimited({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x1));
    const std::string out = driver.RestartFms(500ms);
    const auto lines = Split(out, "\r\n");
    // The time stamp and the FMS line remain although only bit 0, the engine speed, is set; the
    // fourth part is what Split finds after the last CR LF.
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(0-00:00:0\d\.\d{3})"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(EngSpeed \d+\.\d{3} rpm)"))) << lines[1];
    EXPECT_EQ(lines[2], "FMS: 2.0 Diag:0 Req:0");
    EXPECT_EQ(lines[3], "");
}

TEST(ReadableTable, ShowsEveryGroupUnderAFullMask)
{
    VehicleState vehicle;
    StoredData stored;
    stored.t2[DistanceKm] = 12.5;
    DeviceConfig config;
    const std::string table = ReadableTable({config, vehicle, stored, 29, "3.4.44"});
    const auto lines = Split(table, "\r\n");
    ASSERT_EQ(lines.size(), 20u) << table;
    EXPECT_EQ(lines[0], "0-00:00:29.000");
    EXPECT_EQ(lines[1], "EngSpeed 600.000 rpm");
    EXPECT_EQ(lines[2], "Accel 0.0 % Load 0.0 %");
    EXPECT_EQ(lines[6], "Distance 12.500 km");
    EXPECT_EQ(lines[15], "Fuel Economy: Rate: 0.0 L/h, Inst. economy: n/a km/L");
    EXPECT_EQ(lines[18], "FMS: 2.0 Diag:0 Req:0");
}

TEST(Schedule, EachFrameComesAtItsStartDelayAndThenEveryRepeatTime)
{
    DeviceOptions options = Delimited({0, 0, 2, 3, 0, 0, 0, 0, 0, 0});
    options.config.delay = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    DeviceDriver driver(options);
    // Frames have run since power-on. Stopping them first makes the delays count from the #FMS
    // below, and the second of listening lets old output leave the line.
    driver.Command("#CFG", 1000ms);
    driver.Send("#FMS\r\n");
    // T1 starts after 1 s and repeats every 2 s, T2 starts at once and repeats every 3 s, so 7.5 s
    // hold four and three of them; both are next due at 9 s.
    const Timed out = RunTimed(driver, 7500);
    const auto t1 = TimesOf(out, ">T1;");
    const auto t2 = TimesOf(out, ">T2;");
    ASSERT_EQ(t1.size(), 4u);
    ASSERT_EQ(t2.size(), 3u);
    const int dueT1[] = {1000, 3000, 5000, 7000};
    const int dueT2[] = {0, 3000, 6000};
    for (std::size_t i = 0; i < t1.size(); ++i) {
        EXPECT_GE(t1[i], dueT1[i]);
        EXPECT_LE(t1[i], dueT1[i] + 50);
    }
    for (std::size_t i = 0; i < t2.size(); ++i) {
        EXPECT_GE(t2[i], dueT2[i]);
        EXPECT_LE(t2[i], dueT2[i] + 50);
    }
}

TEST(Schedule, TheReservedFrameAndConfigurationModeSendNothing)
{
    DeviceDriver driver(Delimited({0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(driver.Run(3000ms), "");
    DeviceDriver busy(Delimited({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    busy.Command("#CFG", 10ms);
    busy.Run(500ms);
    EXPECT_EQ(busy.Run(3000ms), "");
}

TEST(Schedule, ASlowLineDropsFramesInsteadOfHoardingThem)
{
    DeviceOptions options = Delimited({1, 1, 1, 1, 1, 1, 1, 1, 0, 1});
    options.config.uartRate = 2400;  // 240 bytes a second for about 2 kB of frames a second
    DeviceDriver driver(options);
    const std::string out = driver.Run(10000ms, 5ms);
    // At ten bits a byte, 2400 baud carry 2400 bytes in these ten seconds. The lower bound, half
    // of that, shows that the line is kept working; the upper one, that nothing leaves faster than
    // the line allows.
    EXPECT_GE(out.size(), 5u * 240);
    EXPECT_LE(out.size(), 10u * 240 + 1);
    // An answer waits at most for the frame on the line and a little more.
    driver.Send("#CFG\r\n");
    const Timed answer = RunTimed(driver, 6000);
    const auto dump = TimesOf(answer, "ver,");
    ASSERT_EQ(dump.size(), 1u);
    // Three seconds are about 720 bytes on this line. If all frames of the ten seconds had been
    // queued, the answer would come after more than a minute.
    EXPECT_LE(dump[0], 3000);
}

TEST(StoredData, SetOdometerIsTheFirstT2Total)
{
    DeviceDriver driver(Delimited({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    driver.Send("#T2,12.000\r\n");
    // Read without a Poll in between: the command takes effect in Receive itself.
    EXPECT_EQ(driver.device.Odometer(), 12.0);
    const std::string frame = Split(driver.RestartFms(500ms), "<\r\n").front();
    EXPECT_TRUE(frame.starts_with(">T2;12.000;")) << frame;  // the truck still stands
}

TEST(StoredData, ClearStoredDataZeroesEveryTotal)
{
    DeviceOptions options = QuietOptions();
    // Values other than zero, and different in each array, tell a cleared entry from one left
    // alone.
    options.stored.t2.fill(7);
    options.stored.t7.fill(3);
    DeviceDriver driver(options);
    driver.Send("#T2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
    EXPECT_EQ(driver.device.Stored().t2[DistanceKm], 0);
    EXPECT_EQ(driver.device.Stored().t2[Speed3S], 0);   // the 14th field
    EXPECT_EQ(driver.device.Stored().t2[DriveS], 7);    // beyond the 19 fields
    // #T2 leaves t7 alone; it takes #clrmem to reset t7 and the t2 entries that the fields above
    // do not reach.
    EXPECT_EQ(driver.device.Stored().t7[HarshBrakes], 3);
    driver.Send("#clrmem\r\n");
    EXPECT_EQ(driver.device.Stored().t2, StoredData{}.t2);
    EXPECT_EQ(driver.device.Stored().t7, StoredData{}.t7);
    EXPECT_EQ(driver.Run(300ms), "");
}

TEST(StoredData, ThresholdsAreStoredAndReadBackInTheDevicesFormat)
{
    DeviceOptions options = QuietOptions();
    options.config.prefix = "$";
    DeviceDriver driver(options);
    EXPECT_EQ(driver.Command("#T3,1500.7,2000,55,80.0,90.0,300,3,2.5,1.5,1.2,10,90,10,2100,30,60,"
                             "30,90,10,2,5,80"),
              "");
    // The value is kept as sent and rounded only when printed, which is why it reads back as 1501.
    EXPECT_EQ(driver.device.Stored().thresholds[Rpm1], 1500.7);
    EXPECT_EQ(driver.Command("#T3"),
              "$T3,1501,2000,55.0,80.0,90.0,300,3.00,2.50,1.50,1.20,10,90.0,10,2100,30,60.0,30.0,"
              "90,10.0,2.0,5,80.0,\r\n");
    // Anything but 22 numbers is refused and changes nothing.
    for (const char* bad : {"#T3,1,2", "#T3,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,",
                            "#T3,a,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22"})
        EXPECT_EQ(driver.Command(bad), "Error\r\n") << bad;
    // Speed1 is the third number, 3 in the two longer refused lines, so 55 shows that no part of
    // them was stored.
    EXPECT_EQ(driver.device.Stored().thresholds[Speed1], 55);
}

TEST(StoredData, TotalsGrowWhileTheTruckDrives)
{
    DeviceDriver driver;
    driver.Run(std::chrono::minutes(5), 100ms);  // one whole drive cycle
    const StoredData& stored = driver.device.Stored();
    // Between 3 and 6 km in five minutes is an average of 36 to 72 km/h, stops included.
    EXPECT_GT(stored.t2[DistanceKm], 3.0);
    EXPECT_LT(stored.t2[DistanceKm], 6.0);
    EXPECT_GT(stored.t2[FuelL], 0.5);
    EXPECT_NEAR(stored.t2[EngineS], 300, 1);
    EXPECT_GT(stored.t2[CruiseS], 30);
    EXPECT_GE(stored.t2[BrakeApps], 1);
    EXPECT_GE(stored.t7[FullStops], 1);
}

TEST(UptimeText, CountsDaysHoursMinutesSecondsAndMilliseconds)
{
    EXPECT_EQ(UptimeText(29), "0-00:00:29.000");
    // 90061.5 s is 86400 + 3600 + 60 + 1.5: one of each unit and half a second.
    EXPECT_EQ(UptimeText(90061.5), "1-01:01:01.500");
}

}  // namespace
}  // namespace tv::sim::test
