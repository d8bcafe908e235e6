#pragma once
// The device's configuration as it keeps it: the ten frames, the rates, the mask, the calibration
// and the frame delimiters. Configuration commands change a copy of it; "#SAVE" keeps the copy.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::sim {

inline constexpr std::array<int, 7> DeviceUartRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
inline constexpr std::array<int, 8> DeviceCanRates = {33300,  50000,  83300,  100000,
                                                      125000, 250000, 500000, 1000000};
inline constexpr int BootloaderRate = 115200;

struct DeviceConfig {
    int uartRate = 115200;
    bool handshake = false;
    int canRate = 250000;
    bool autoBaud = false;
    // Repeat times and start delays in seconds of the ten frames; a repeat time of 0 is off.
    std::array<int, 10> repeat = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::array<int, 10> delay = {};
    std::uint32_t mask = 0x00FFFFFF;
    double speedCalibration = 1.0;
    double fuelCalibration = 1.0;
    char separator = ',';
    // Raw bytes, CR and LF included.
    std::string prefix;
    std::string suffix = "\r\n";

    bool operator==(const DeviceConfig&) const = default;
};

// The configuration commands, each one settable to be refused; SbaudLong refuses only the form
// with the handshake flag.
enum class ConfigCommand { Sbaud, SbaudLong, Cbaud, Sint, Soff, Mask, Calib, Spt, Pfx, Sfx };
inline constexpr int ConfigCommandCount = 10;

// "sbaud", "sbaud-long", "cbaud", "sint", "soff", "mask", "calib", "spt", "pfx", "sfx".
std::string_view ConfigCommandName(ConfigCommand command);
bool ConfigCommandFromName(std::string_view name, ConfigCommand& command);

// The reply to "#CFG": "ver," first, "sfx," last, every line ended by CR LF.
std::string FormatDump(const DeviceConfig& config, std::string_view versionText);

// Prefix and suffix as the dump shows them: "[NULL]" when empty, "[CR]" and "[LF]" for CR and LF.
std::string DelimiterText(std::string_view raw);
// The command form: "%0D" and "%0A" (either case) stand for CR and LF; any other "%" is refused.
bool DecodeDelimiter(std::string_view text, std::string& raw);
inline constexpr std::size_t MaxDelimiterLength = 16;

// Whether a command (name without "#", arguments after its first comma) is a configuration
// command, and which: the long "#sbaud," form (with the handshake flag) is SbaudLong.
bool ClassifyConfigCommand(std::string_view name, std::string_view arguments, ConfigCommand& which);

// Applies a configuration command with the device's own checks; false when the device refuses it.
bool ApplyConfigCommand(DeviceConfig& config, ConfigCommand which, std::string_view arguments);

}  // namespace tv::sim
