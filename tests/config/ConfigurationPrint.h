/*
 * Prints a DeviceConfiguration as one readable line. GoogleTest finds PrintTo by
 * argument-dependent lookup and uses it when a comparison of two configurations fails.
 */
#pragma once
// Readable failure output for configurations.
#include <ostream>

#include "config/DeviceConfiguration.h"

namespace tv {

inline void PrintTo(const DeviceConfiguration& c, std::ostream* out)
{
    *out << "{frames ";
    for (bool on : c.frameEnabled)
        *out << (on ? '1' : '0');
    *out << " sint";
    for (const std::string& t : c.repeatTime)
        *out << " '" << t << "'";
    *out << " soff";
    for (const std::string& t : c.startDelay)
        *out << " '" << t << "'";
    *out << " can " << c.canRateIndex << (c.autoBaud ? "A" : "") << " uart " << c.uartRateIndex
         << (c.handshake ? "H" : "") << " mask ";
    // Counts down so that the highest box comes first, as in the hexadecimal mask: with only box 0
    // ticked the row ends in 1.
    for (int i = MaskBoxCount - 1; i >= 0; --i)
        *out << (c.mask[static_cast<std::size_t>(i)] ? '1' : '0');
    *out << " calib '" << c.speedCalibration << "' '" << c.fuelCalibration << "' spt '"
         << c.separator << "' pfx '" << c.prefix << "' sfx '" << c.suffix << "' ver '"
         << c.version << "'}";
}

}  // namespace tv
