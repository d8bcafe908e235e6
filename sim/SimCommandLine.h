#pragma once
// The command line of orvex-sim.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/DeviceOptions.h"

namespace tv::sim {

struct SimCommandLine {
    // Each device is a thread and a pseudo-terminal of its own.
    static constexpr std::uint32_t MaxDevices = 64;


    DeviceOptions device;
    std::string link;   // where to put a symbolic link to the port, or empty; with several
                        // devices the prefix of their links, numbered from 0
    int count = 1;      // how many independent devices to serve, each on its own terminal
    bool trace = false; // print what the device hears on standard error
    bool help = false;
    std::string error;  // empty when the arguments were understood
};

// The arguments after the program's name.
SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments);
std::string SimUsageText();

}  // namespace tv::sim
