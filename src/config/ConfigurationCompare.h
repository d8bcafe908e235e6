#pragma once
// A device's configuration against a configuration file's, setting by setting, as the Settings
// page reads both: the file's lines are read as a load reads them, and two values that the device
// would store alike ("0010" and "10" as a start delay, "1.03" and "1.030000" as a calibration,
// "[NULL]" and an empty prefix) are equal; values are compared as they stand, so a calibration of
// 2.5 differs from 1.0 although the page's rules would take neither as the other. A setting the
// file does not carry is no difference where a load leaves it unchanged.
#include <string>
#include <vector>

#include "config/ConfigurationDump.h"
#include "config/DeviceConfiguration.h"

namespace tv {

// Which control holds a setting: `index` is the frame (0 … 9) for repeat times and start delays,
// the mask box (0 … 23, bit order) for the mask, 0 otherwise.
enum class SettingKind {
    UartRate,
    Handshake,
    CanRate,
    AutoBaud,
    RepeatTime,
    StartDelay,
    MaskBox,
    SpeedCalibration,
    FuelCalibration,
    Separator,
    Prefix,
    Suffix,
};

struct SettingId {
    SettingKind kind = SettingKind::UartRate;
    int index = 0;
    bool operator==(const SettingId&) const = default;
};

struct ConfigurationDifference {
    SettingId id;
    std::string setting;  // the name the user knows: the control's caption
    std::string device;   // the value as the page shows it: "500000", "on", "0.980000"
    std::string file;
    bool operator==(const ConfigurationDifference&) const = default;
};

// "CAN baudrate", "Repeat time (T1 frame (instants))", "Frame mask (Engine Speed)", …
std::string SettingName(SettingId id);

// The differences in the order of the file's lines (UART, CAN, repeat times, start delays, mask,
// calibration, separator, prefix, suffix); empty when the device holds the file's configuration.
std::vector<ConfigurationDifference> CompareConfigurations(const DeviceConfiguration& device,
                                                           const ParsedConfigurationDump& file);

}  // namespace tv
