/*
 * Fills the panel's fixed padding with zero-padded numbers: 5 March 2024, 9:07 gives 05/03/2024
 * and 09:07.
 */
#include "app/ClockText.h"

#include <cstdio>

namespace tv {

std::string ClockPanelText(int year, int month, int day, int hour, int minute)
{
    char text[64];
    std::snprintf(text, sizeof text, "  %02d/%02d/%04d   %02d:%02d       ", day, month, year, hour,
                  minute);
    return text;
}

}  // namespace tv
