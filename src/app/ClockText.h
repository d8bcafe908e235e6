#pragma once
#include <string>

namespace tv {

// The status bar clock: "  dd/mm/yyyy   hh:nn       " (two spaces, three between, seven after).
std::string ClockPanelText(int year, int month, int day, int hour, int minute);

}  // namespace tv
