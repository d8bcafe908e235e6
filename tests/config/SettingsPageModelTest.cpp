/*
 * Checks the rules of the settings model on plain DeviceConfiguration values, with no window, port
 * or file. Most tests start from StartupConfiguration or DefaultConfiguration, pass dump text
 * through the parser and the apply step or call one rule function, then compare fields. A tick in
 * a frame box, a typed repeat time and the mask group depend on each other, so the chain tests run
 * several rules on one object and the order of their calls matters.
 */
#include <gtest/gtest.h>

#include "config/ConfigurationPrint.h"
#include "config/ConfigurationWriter.h"
#include "config/SettingsPageModel.h"

namespace tv {
namespace {

// The configuration comes in by value, so a caller's "before" object stays as it was and can still
// be compared or copied after the call.
DeviceConfiguration Applied(const std::string& text,
                            DeviceConfiguration config = StartupConfiguration())
{
    ApplyConfigurationDump(ParseConfigurationDump(text), config);
    return config;
}

// Takes the page's one-based frame numbers: Frames({1, 3, 10}) sets elements 0, 2 and 9. A number
// outside 1..FrameCount would write past the array.
std::array<bool, FrameCount> Frames(std::initializer_list<int> on)
{
    std::array<bool, FrameCount> frames{};
    for (int k : on)
        frames[static_cast<std::size_t>(k - 1)] = true;
    return frames;
}

TEST(SettingsPageModel, StartupAndDefaultStates)
{
    const DeviceConfiguration start = StartupConfiguration();
    EXPECT_EQ(start.frameEnabled, Frames({}));
    EXPECT_FALSE(FrameMaskGroupEnabled(start));
    EXPECT_EQ(CanRateTexts[static_cast<std::size_t>(start.canRateIndex)], "500000");
    EXPECT_EQ(UartRateTexts[static_cast<std::size_t>(start.uartRateIndex)], "115200");

    const DeviceConfiguration defaults = DefaultConfiguration();
    EXPECT_EQ(defaults.frameEnabled, Frames({1}));
    EXPECT_EQ(defaults.repeatTime[0], "2");
    EXPECT_TRUE(FrameMaskGroupEnabled(defaults));
    EXPECT_EQ(CanRateTexts[static_cast<std::size_t>(defaults.canRateIndex)], "250000");
    for (const DeviceConfiguration& c : {start, defaults}) {
        for (bool box : c.mask)
            EXPECT_TRUE(box);
        EXPECT_EQ(c.separator, ",");
        EXPECT_EQ(c.prefix, "[NULL]");
        EXPECT_EQ(c.suffix, "[CR][LF]");
        EXPECT_EQ(c.speedCalibration, "1.000000");
        EXPECT_EQ(c.version, "");
        EXPECT_FALSE(c.handshake || c.autoBaud);
    }
}

TEST(SettingsPageModel, RepeatTimesDecideTheFrames)
{
    // A positive time ticks its frame and "0" leaves it off, so the values in places 1, 3 and 10
    // give exactly those frames. Frame 1 is also what turns the mask group on.
    const DeviceConfiguration c = Applied("sint,5,0,1,0,0,0,0,0,0,2\r\n");
    EXPECT_EQ(c.frameEnabled, Frames({1, 3, 10}));
    EXPECT_TRUE(FrameMaskGroupEnabled(c));
    EXPECT_EQ(c.repeatTime[0], "5");
    EXPECT_EQ(c.repeatTime[9], "2");
}

TEST(SettingsPageModel, SetTextsRunOnlyTheirChangeRules)
{
    DeviceConfiguration before = StartupConfiguration();
    before.frameEnabled[0] = true;  // ticked: a negative time unticks it and becomes "0"
    before.repeatTime[0] = "3";
    const DeviceConfiguration c = Applied("sint,-3,-3,007,0,0,0,0,0,0,007\r\n", before);
    EXPECT_FALSE(c.frameEnabled[0]);
    EXPECT_EQ(c.repeatTime[0], "0");
    EXPECT_EQ(c.repeatTime[1], "0");   // a negative time is read as off
    EXPECT_EQ(c.repeatTime[2], "7");   // ticking rewrites it
    EXPECT_EQ(c.repeatTime[9], "7");   // Edit10's change rule
    EXPECT_EQ(c.frameEnabled, Frames({3, 10}));
}

TEST(SettingsPageModel, UnreadValuesAndMissingLinesKeepTheControls)
{
    DeviceConfiguration before = DefaultConfiguration();
    before.handshake = before.autoBaud = true;
    before.startDelay[9] = "4";
    before.speedCalibration = "0.900000";
    before.fuelCalibration = "0.800000";
    // The fields not named below must come through as they were, among them the tenth start delay
    // and both calibrations, whose lines are incomplete.
    DeviceConfiguration expected = before;
    expected.handshake = false;  // the UART line's short form: no handshake
    expected.uartRateIndex = 2;
    expected.autoBaud = false;  // every read starts by unchecking it, and no line checks it
    // Lines read in part set nothing.
    EXPECT_EQ(Applied("soff,1\r\ncalib,0.5\r\nsbaud,9600\r\nspt,x\r\n", before), expected);
}

// Bit n goes to CheckBox(11 + n), the box the writers send it from.
TEST(SettingsPageModel, MaskReadsEveryBitIntoTheBoxThatWritesIt)
{
    DeviceConfiguration before = StartupConfiguration();
    before.mask.fill(false);
    // 0xAA0001 has bits 0, 17, 19, 21 and 23 set, so a reversed or shifted bit order would tick
    // other boxes.
    const DeviceConfiguration c = Applied("mask,00AA0001\r\n", before);
    for (int box = 0; box < MaskBoxCount; ++box)
        EXPECT_EQ(c.mask[static_cast<std::size_t>(box)], ((0xAA0001 >> box) & 1) != 0)
            << "CheckBox" << box + 11;
    EXPECT_EQ(MaskHexDigits(c.mask), "AA0001");
    const DeviceConfiguration notHex = Applied("mask,0000000G\r\n");  // from all ticked
    for (int box = 0; box < MaskBoxCount; ++box)
        EXPECT_FALSE(notHex.mask[static_cast<std::size_t>(box)]) << box + 11;
}

TEST(SettingsPageModel, FrameRuleChains)
{
    DeviceConfiguration c = StartupConfiguration();
    SetFrameChecked(c, 1, true);  // Readable table with "0"
    EXPECT_EQ(c.repeatTime[0], "2");
    EXPECT_TRUE(FrameMaskGroupEnabled(c));
    SetFrameChecked(c, 2, true);
    SetFrameChecked(c, 1, false);
    EXPECT_EQ(c.repeatTime[0], "0");
    EXPECT_TRUE(FrameMaskGroupEnabled(c));  // Spreadsheet is still on
    SetFrameChecked(c, 2, false);
    EXPECT_FALSE(FrameMaskGroupEnabled(c));

    // Text that is no number gives way to the frame's own default on ticking: "10" here, "2" for
    // frame 1.
    c.repeatTime[2] = "abc";
    SetFrameChecked(c, 3, true);
    EXPECT_EQ(c.repeatTime[2], "10");
}

TEST(SettingsPageModel, EditingDoneChains)
{
    DeviceConfiguration c = StartupConfiguration();
    c.repeatTime[3] = "007";
    RepeatTimeEditingDone(c, 4);
    EXPECT_EQ(c.repeatTime[3], "7");
    EXPECT_TRUE(c.frameEnabled[3]);
    c.repeatTime[3] = "-2";
    RepeatTimeEditingDone(c, 4);
    EXPECT_EQ(c.repeatTime[3], "0");
    EXPECT_FALSE(c.frameEnabled[3]);
    c.repeatTime[4] = "-2";  // next to an unticked box too
    RepeatTimeEditingDone(c, 5);
    EXPECT_EQ(c.repeatTime[4], "0");
    // Ticking comes first here, so the negative time is replaced by the frame's default. Had
    // editing ended first, it would have become "0".
    c.repeatTime[5] = "-2";
    SetFrameChecked(c, 6, true);
    EXPECT_EQ(c.repeatTime[5], "10");

    c.startDelay[0] = "09";
    StartDelayEditingDone(c, 1);
    EXPECT_EQ(c.startDelay[0], "9");

    // The group's click goes by the times: a positive one stays and ticks its frame, an unreadable
    // one becomes "0".
    c.repeatTime[0] = "3";
    c.repeatTime[1] = "x";
    RunCheckGroup1Click(c);
    EXPECT_EQ(c.repeatTime[0], "3");
    EXPECT_EQ(c.repeatTime[1], "0");
    EXPECT_TRUE(c.frameEnabled[0]);
}

TEST(SettingsPageModel, Edit10TicksAsSoonAsPositiveAndShowsZeroWhenEmptied)
{
    DeviceConfiguration c = StartupConfiguration();
    // The tenth time has a rule that runs on each change of text, before editing ends. Unticking
    // waits for RepeatTimeEditingDone.
    SetRepeatTimeText(c, 10, "3");
    EXPECT_TRUE(c.frameEnabled[9]);
    SetRepeatTimeText(c, 10, "");
    EXPECT_EQ(c.repeatTime[9], "0");
    EXPECT_TRUE(c.frameEnabled[9]);  // the change rule never unticks
    RepeatTimeEditingDone(c, 10);
    EXPECT_FALSE(c.frameEnabled[9]);
}

TEST(SettingsPageModel, DefaultConfigurationAfterEveryFrameOn)
{
    // The dump moves rates, times, delays, mask, calibrations and texts away from their defaults,
    // so a field that the reset forgets shows up in the comparison.
    DeviceConfiguration c = Applied(
        "sint,1,2,3,4,5,6,7,8,9,10\r\ncbaud,33300,1\r\nmask,00000000\r\nver,X\r\npfx,a\r\n"
        "sfx,b\r\nspt,[;]\r\nsoff,1,1,1,1,1,1,1,1,1,1\r\ncalib,0.3,0.4\r\nsbaud,2400,1\r\n");
    ASSERT_EQ(c.frameEnabled, Frames({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    RunDefaultConfiguration(c);
    EXPECT_EQ(c, DefaultConfiguration());
}

}  // namespace
}  // namespace tv
