/*
 * Checks the way from a line of device output to live values: settings texts become delimiters,
 * SplitTFrame cuts a line into values with them, and LiveValues keeps the latest T1 and T2 values
 * and counts the lines it could not use. The field names and units that label those values are
 * checked too, and one test feeds frames built by the simulator through the whole path. The last
 * test covers Trend, which holds timed points for a limited span, and AxisTop, which picks a round
 * upper end for an axis.
 */
#include <gtest/gtest.h>

#include "fmsmon/LiveValues.h"
#include "fmsmon/Trend.h"
#include "sim/DeviceConfig.h"
#include "sim/StoredData.h"
#include "sim/TextFrames.h"
#include "sim/VehicleModel.h"

namespace tv {
namespace {

TEST(LiveValues, NamesAndUnitsComeFromTheHints)
{
    // The position of a field here is also the position of its value in a frame: 29 for T1, 23 for
    // T2.
    const std::vector<ValueField> t1 = FrameValueFields(3);
    ASSERT_EQ(t1.size(), 29u);
    EXPECT_EQ(t1[0].name, "Speed");
    EXPECT_EQ(t1[0].unit, "Km/h");
    EXPECT_EQ(t1[1].name, "Engine");
    EXPECT_EQ(t1[1].unit, "Rpm");
    EXPECT_EQ(t1[9].unit, "\u00B0C");
    EXPECT_EQ(t1[27].name, "Catalyst Tank Level(Adblue)");
    EXPECT_EQ(t1[27].unit, "%");
    EXPECT_EQ(t1[28].name, "Fuel Type");
    EXPECT_EQ(t1[28].unit, "");
    const std::vector<ValueField> t2 = FrameValueFields(4);
    ASSERT_EQ(t2.size(), 23u);
    EXPECT_EQ(t2[0].name, "Total Vehicle Distance");
    EXPECT_EQ(t2[0].unit, "Km");
    EXPECT_EQ(t2[9].name, "Rpm > Threshold RPM 1");
    EXPECT_EQ(t2[9].unit, "Seconds");
}

TEST(LiveValues, DelimitersFromTheSettingsTexts)
{
    const FrameDelimiters d = DelimitersFromSettings(";", "[CR]$", "#[CR][LF]");
    EXPECT_EQ(d.separator, ";");
    EXPECT_EQ(d.prefix, "\r$");
    EXPECT_EQ(d.suffix, "#\r\n");
    // An empty separator falls back to the comma, [NULL] stands for no text at all, and the
    // bracketed names are accepted in lower case.
    const FrameDelimiters none = DelimitersFromSettings("", "[NULL]", "[lf]");
    EXPECT_EQ(none.separator, ",");
    EXPECT_EQ(none.prefix, "");
    EXPECT_EQ(none.suffix, "\n");
}

struct SplitCase {
    const char* line;
    FrameDelimiters delimiters;
    bool isFrame;
    std::size_t values;
    const char* first;
};

TEST(LiveValues, SplitsATFrameWrittenWithTheDelimiters)
{
    const FrameDelimiters plain;
    const FrameDelimiters custom{";", "$", "#\r\n"};
    // Lines are handed over without their line end, so only the ">" after the break in this prefix
    // can be looked for; likewise only the "#" of the custom suffix above.
    const FrameDelimiters prefixWithBreak{",", "\r\n>", "\r\n"};
    const SplitCase cases[] = {
        {"T1,88.5,1200,3", plain, true, 3, "88.5"},
        {"T1,", plain, true, 1, ""},
        {"$T1;88.5;1200#", custom, true, 2, "88.5"},
        {"$T1;88.5;1200", custom, false, 0, ""},    // the suffix's end is missing
        {"T1;88.5;1200#", custom, false, 0, ""},    // the prefix is missing
        {"$T1,88.5,1200#", custom, false, 0, ""},   // another separator
        {">T1,7", prefixWithBreak, true, 1, "7"},  // the prefix's line end ends the line before
        {"T2,1,2", plain, false, 0, ""},
        {"XT1,1", plain, false, 0, ""},
        {"", plain, false, 0, ""},
    };
    for (const SplitCase& c : cases) {
        const auto values = SplitTFrame(c.line, "T1", c.delimiters);
        ASSERT_EQ(values.has_value(), c.isFrame) << c.line;
        // An accepted frame has at least one value, as "T1," gives a single empty one, so front()
        // is valid here.
        if (values) {
            EXPECT_EQ(values->size(), c.values) << c.line;
            EXPECT_EQ(values->front(), c.first) << c.line;
        }
    }
}

TEST(LiveValues, TakesTheSimulatedDevicesFramesWithAnyDelimiters)
{
    sim::DeviceConfig config;
    config.separator = ';';
    config.prefix = "$";
    config.suffix = "#\r\n";
    sim::VehicleState vehicle;
    vehicle.speedKmh = 83.4;
    vehicle.engineRpm = 1450;
    sim::StoredData stored;
    stored.t2[sim::DistanceKm] = 1234.5;
    const sim::FrameSource source{config, vehicle, stored, 10.0, "3.4.44"};
    LiveValues live;
    const FrameDelimiters delimiters = DelimitersFromSettings(";", "$", "#[CR][LF]");
    for (int frame = 0; frame < 10; ++frame) {
        std::string text = sim::BuildFrame(frame, source);
        for (std::size_t start = 0; start < text.size();) {
            // When no further CR LF is found, min turns npos into the text's size, so an unended
            // last piece is still fed; start then passes the size and the loop ends.
            const std::size_t end = std::min(text.find("\r\n", start), text.size());
            live.Feed(std::string_view(text).substr(start, end - start), delimiters);
            start = end + 2;
        }
    }
    // Ten frames go in, yet just one counts as T1 and one as T2; the others must not be taken for
    // unreadable ones.
    EXPECT_EQ(live.FramesRead(LiveFrame::T1), 1u);
    EXPECT_EQ(live.FramesRead(LiveFrame::T2), 1u);
    EXPECT_EQ(live.Unreadable(), 0u);
    EXPECT_EQ(live.Values(LiveFrame::T1).size(), 29u);
    EXPECT_EQ(live.Values(LiveFrame::T1)[12], "3.4.44");
    EXPECT_EQ(live.Speed(), 83.4);
    EXPECT_EQ(live.EngineSpeed(), 1450.0);
    EXPECT_EQ(live.Values(LiveFrame::T2)[0], "1234.500");
}

TEST(LiveValues, AShortFrameIsCountedAndKeepsTheLastValues)
{
    LiveValues live;
    const FrameDelimiters plain;
    std::string full = "T1,50.0,1100";
    // Two real values and 27 fillers make up the 29 that a T1 frame needs.
    for (int i = 2; i < 29; ++i)
        full += ",x";
    EXPECT_TRUE(live.Feed(full, plain));
    EXPECT_FALSE(live.Feed("T1,60.0,1300", plain));
    EXPECT_FALSE(live.Feed("T1,garbage", plain));
    EXPECT_FALSE(live.Feed("T5,1,2", plain));  // another frame: not counted
    // The two short T1 lines are counted, and neither replaces the stored values, so the speed
    // text stays 50.0.
    EXPECT_EQ(live.Unreadable(), 2u);
    EXPECT_EQ(live.Values(LiveFrame::T1)[0], "50.0");
    EXPECT_TRUE(live.Feed(full + ",extra", plain));  // a newer firmware's extra values
    EXPECT_EQ(live.Values(LiveFrame::T1).size(), 29u);
    // The first 12 characters, "T1,50.0,1100", are replaced and the fillers kept. The frame is
    // still accepted: a value that is not a number leaves just its own reading empty.
    EXPECT_TRUE(live.Feed("T1,n/a,1200" + full.substr(12), plain));
    EXPECT_EQ(live.Speed(), std::nullopt);
    EXPECT_EQ(live.EngineSpeed(), 1200.0);
    live.Reset();
    EXPECT_TRUE(live.Values(LiveFrame::T1).empty());
    EXPECT_EQ(live.Unreadable(), 0u);
}

TEST(Trend, KeepsTheSpanAndRoundsTheAxis)
{
    Trend trend(300000);
    trend.Add(0, 10);
    trend.Add(100000, 90);
    trend.Add(300000, 20);
    // The point at 0 is exactly 300000 ms old and still within the span; one millisecond later it
    // is dropped.
    EXPECT_EQ(trend.Points().size(), 3u);
    trend.Add(300001, 30);
    ASSERT_EQ(trend.Points().size(), 3u);
    EXPECT_EQ(trend.Points().front().atMs, 100000);
    EXPECT_EQ(trend.Largest(), 90);
    // Prune drops old points without adding one: at 500000 the limit is 200000, so the point at
    // 100000 goes and those at 300000 and 300001 stay.
    trend.Prune(500000);
    EXPECT_EQ(trend.Points().size(), 2u);
    // The top is the next 1, 2 or 5 times a power of ten, a value already on such a step keeps it,
    // and zero gives 1 so that the axis has a height.
    EXPECT_EQ(AxisTop(0), 1);
    EXPECT_EQ(AxisTop(50), 50);
    EXPECT_EQ(AxisTop(83.4), 100);
    EXPECT_EQ(AxisTop(1450), 2000);
    EXPECT_EQ(AxisTop(2100), 5000);
}

}  // namespace
}  // namespace tv
