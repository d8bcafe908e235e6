#pragma once
// The device's configuration as the Settings page holds it: texts where the page holds texts.
#include <array>
#include <string>
#include <string_view>

namespace tv {

inline constexpr int FrameCount = 10;
inline constexpr int MaskBoxCount = 24;  // CheckBox11 … CheckBox34

// The rate buttons in their order: RadioButton1 … RadioButton8 and RadioButton9 … RadioButton15.
inline constexpr std::array<std::string_view, 8> CanRateTexts = {
    "33300", "50000", "83300", "100000", "125000", "250000", "500000", "1000000"};
inline constexpr std::array<std::string_view, 7> UartRateTexts = {
    "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

struct DeviceConfiguration {
    // Frame k (1 … 10) is index k - 1: CheckBox k, Edit k, Edit (k + 10).
    std::array<bool, FrameCount> frameEnabled{};
    std::array<std::string, FrameCount> repeatTime;
    std::array<std::string, FrameCount> startDelay;
    int canRateIndex = 6;    // RadioButton1 + index
    bool autoBaud = false;   // CheckBox37
    int uartRateIndex = 6;   // RadioButton9 + index
    bool handshake = false;  // CheckBox35
    // Index = bit of the mask = box number - 11 (CheckBox11 … CheckBox34), read and written
    // alike: the hidden boxes of bits 17 … 23 give the device back the reserved bits it reported.
    std::array<bool, MaskBoxCount> mask{};
    // The texts are the device's bytes (8-bit, never re-encoded); the window shows them as
    // Latin-1.
    std::string speedCalibration;  // LabeledEdit5
    std::string fuelCalibration;   // LabeledEdit6
    std::string separator;         // LabeledEdit1
    std::string prefix;            // LabeledEdit2
    std::string suffix;            // LabeledEdit3
    std::string version;           // LabeledEdit7, read only

    bool operator==(const DeviceConfiguration&) const = default;
};

// The page before anything has been read.
DeviceConfiguration StartupConfiguration();
// What "&Default configuration" leaves on the page.
DeviceConfiguration DefaultConfiguration();

// CheckGroup1 is enabled exactly while "Readable table" or "Spreadsheet" is ticked.
inline bool FrameMaskGroupEnabled(const DeviceConfiguration& config)
{
    return config.frameEnabled[0] || config.frameEnabled[1];
}

// The repeat time a frame gets when its box is ticked with no usable time: "2", "5" or "10".
std::string_view FrameDefaultRepeatTime(int k);

}  // namespace tv
