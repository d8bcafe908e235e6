#include <gtest/gtest.h>

#include "canmon/FrameRate.h"

namespace tv {
namespace {

TEST(FrameRate, IsTheLastWholeSecondsCount)
{
    FrameRateMeter meter;
    meter.Restart(500, 10'000);
    EXPECT_EQ(meter.Rate(), 0);
    // Refreshes come about every 105 ms; the rate changes only once a second has passed.
    meter.Update(600, 10'105);
    meter.Update(1400, 10'945);
    EXPECT_EQ(meter.Rate(), 0);
    meter.Update(1460, 11'000);
    EXPECT_EQ(meter.Rate(), 960);
    // A late refresh spreads its frames over the longer time.
    meter.Update(1460 + 1200, 12'250);
    EXPECT_EQ(meter.Rate(), 960);
    // A silent bus reads 0 after a second.
    meter.Update(2660, 13'300);
    EXPECT_EQ(meter.Rate(), 0);
}

TEST(FrameRate, AClearedCounterBeginsANewSecond)
{
    FrameRateMeter meter;
    meter.Restart(0, 0);
    meter.Update(900, 1000);
    EXPECT_EQ(meter.Rate(), 900);
    meter.Update(20, 1500);  // Clear, then 20 frames
    EXPECT_EQ(meter.Rate(), 900);
    meter.Update(470, 2500);
    EXPECT_EQ(meter.Rate(), 450);
}

}  // namespace
}  // namespace tv
