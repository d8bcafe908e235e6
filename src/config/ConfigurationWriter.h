#pragma once
// The configuration commands and the configuration file text, built from the same lines so that
// what is sent and what is saved cannot drift apart.
#include <array>
#include <string>
#include <string_view>

#include "config/DeviceConfiguration.h"

namespace tv {

inline constexpr std::string_view UploadSuccessMessage = "Successfully upload!";
inline constexpr std::string_view UploadErrorPrefix = "ERROR no : ";
inline constexpr std::string_view BaudChangeQuestion =
    "Serial Port Baud change detected in the uploaded configuration!\r\n"
    "Do you want to also change the Baud Rate setting to configured value?\r\n\n"
    "Choose Yes - if you want to communicate further with configured device.\r\n"
    "Choose No - if you want to configure another device.";
inline constexpr std::string_view OverwriteQuestion = "Do you wish to overwrite ?";
inline constexpr std::string_view ConfigurationFileHeader = "Configuration Mode";

// "ERROR no : " + the error word in upper-case hexadecimal, at least three digits.
std::string UploadErrorMessage(unsigned errorWord);

struct ConfigurationCommand {
    std::string text;  // without CR LF
    unsigned errorBit; // added to the error word when the device answers "Error"
};

struct ConfigurationCommands {
    // a … i in the order they are sent; [0] is the long "#sbaud," form.
    std::array<ConfigurationCommand, 9> commands;
    // "#sbaud," + rate, sent when the long form was rejected.
    std::string shortUartCommand;
    // The rate the UART command selects, for the port-rate question.
    int uartRate = 0;
};

ConfigurationCommands BuildConfigurationCommands(const DeviceConfiguration& config);

// The 24 mask boxes as six upper-case hexadecimal digits, CheckBox34 first.
std::string MaskHexDigits(const std::array<bool, MaskBoxCount>& mask);

// "[NULL]", "[null]" removed, "[CR]", "[cr]" to "%0D", "[LF]", "[lf]" to "%0A", each replacing all
// occurrences, in exactly that order; everything else, mixed-case tokens included, unchanged.
std::string ConvertDelimiterTokens(std::string_view text);

// The eleven lines of a configuration file, each ended by CR LF.
std::string FormatConfigurationFile(const DeviceConfiguration& config);

}  // namespace tv
