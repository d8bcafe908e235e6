/*
 * Pins the clock panel's text to the character, including padding spaces, zero-filled fields and
 * day-first order.
 */
#include <gtest/gtest.h>

#include "app/ClockText.h"

namespace tv {
namespace {

TEST(ClockPanelText, HasTheDesignsSpacing)
{
    EXPECT_EQ(ClockPanelText(2024, 3, 5, 9, 7), "  05/03/2024   09:07       ");
    EXPECT_EQ(ClockPanelText(1999, 12, 31, 23, 59), "  31/12/1999   23:59       ");
}

}  // namespace
}  // namespace tv
