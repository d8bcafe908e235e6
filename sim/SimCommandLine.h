#pragma once
// The command line of orvex-sim.
#include <string>
#include <vector>

#include "sim/DeviceOptions.h"

namespace tv::sim {

struct SimCommandLine {
    DeviceOptions device;
    std::string link;   // where to put a symbolic link to the port, or empty
    bool trace = false; // print what the device hears on standard error
    bool help = false;
    std::string error;  // empty when the arguments were understood
};

// The arguments after the program's name.
SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments);
std::string SimUsageText();

}  // namespace tv::sim
