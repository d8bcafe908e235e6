#pragma once
// Reading the configuration from the device ("#CFG" and its dump) and writing one to it (the nine
// configuration commands, "#SAVE", "#RESET"): the exchanges that the Settings page and
// tarnivolator-cli share. Each owns its bytes, pauses and waits; a lost port throws
// PortLostError.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/ConfigurationWriter.h"
#include "ops/OperationResult.h"

namespace tv {

class DeviceLink;
class OperationReport;

inline constexpr std::string_view NoResponseMessage =
    "No response from ORVEX FMS interface .\r\nPlease disconnect and reconnect the interface";

// "Get config": holds the exchange open from Run until it is destroyed, so that the caller can
// show what it read (and run its checks) before the operation ends. The end empties the port's
// buffers and the reply buffer and ends reply capture, however the exchange ends. A stop leaves
// the device in configuration mode, as a device that never answered is left.
class ConfigurationReading {
public:
    // The port must be open.
    explicit ConfigurationReading(DeviceLink& link);
    ~ConfigurationReading();
    ConfigurationReading(const ConfigurationReading&) = delete;
    ConfigurationReading& operator=(const ConfigurationReading&) = delete;

    // "#CFG" up to three times until "ver," (2 s each), then up to four waits (1, 2, 3, 4 s) for
    // the dump's last line, "sfx," up to its CR LF. Done with the whole reply in `dump`, also when
    // that line came without its CR LF (the parser names it as unread); NoAnswer with
    // NoResponseMessage when "ver," or "sfx," never came.
    OperationResult Run(std::string& dump);

private:
    DeviceLink& link_;
    bool started_ = false;
};

struct ConfigurationWriteResult {
    bool answered = false;  // false: the device never answered "#CFG"; nothing else was sent
    std::string versionLine; // the "ver," line of that answer, when it came whole
    unsigned errorWord = 0; // the bits of the commands the device answered with "Error"
    int uartRate = 0;       // the rate the UART command selected
    bool rateChanged = false;  // it differs from the port's rate
    bool rateRefused = false;  // it differed, and the device refused it: nothing to follow
    bool portFollowed = false; // the port was switched to it
    // NoAnswer, Refused (an error word) or Done, with the message the report has shown.
    OperationResult result;
};

// "Set config": configuration mode, the commands with their error word, "#SAVE" and "#RESET",
// then the result message, reported before the rate question that may follow it. When the UART rate written differs from the port's,
// `followRate(rate)` is asked whether the port should switch to it; yes closes the port, sets the
// rate and opens it again (a failure to open is reported). When the device refused that rate, the
// result message says that it keeps its own, and nothing is asked. `result` is filled in as the
// exchange goes, so that a lost port, which throws, leaves what the device had said by then.
void WriteConfiguration(DeviceLink& link, const ConfigurationCommands& commands,
                        OperationReport& report, const std::function<bool(int rate)>& followRate,
                        ConfigurationWriteResult& result);

}  // namespace tv
