#pragma once
// Everything a test, the demo or orvex-sim chooses about a simulated device.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/DeviceConfig.h"
#include "sim/StoredData.h"

namespace tv::sim {

// The bus report the device sends shortly after entering LOG mode.
struct BusReport {
    std::uint8_t state = 0x1;      // low four bits: CAN1 network, CAN1 node, pad network, pad node
    std::uint16_t can1Kbps = 250;  // speed found on the CAN1 wires
    std::uint16_t padKbps = 0;     // speed found on the ORVEXpad input
};

enum class BootAnswer { K, N, Silence };

// The bootloader's answers to successive transmissions of one page header (block -1) or block
// (0..7) of one page (0 = the first page of an upload); transmissions beyond the list get "K".
struct BootFault {
    int page = 0;
    int block = -1;
    std::vector<BootAnswer> answers;
};

struct DeviceOptions {
    // Hardware generation 0..15, reported in the bootloader's greeting.
    int hardwareGeneration = 3;
    // Hear and answer only while the port's speed equals the device's own UART rate.
    bool strictBaud = false;
    // The stored configuration at power-on; its uartRate is the device's UART rate.
    DeviceConfig config;
    // The "ver," text; empty: built from the generation, e.g. "ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7".
    std::string versionText;
    // Stored totals, odometer and T3 thresholds at power-on.
    StoredData stored;

    // CAN frames per second forwarded in LOG mode (0: a silent bus); never more than the line
    // carries at the UART rate.
    double logFramesPerSecond = 150;
    // The share of the line that LOG traffic may fill: a real device drops frames before its
    // buffer overflows and leaves a tenth free; 1 saturates the line.
    double logLineShare = 0.9;
    // How long after "#LOG" the "LOG mode" answer leaves, the stream after it (a device slow to
    // answer). The device is in LOG mode from the command on; an exit frame that comes first
    // lets the answer go before it leaves LOG mode.
    int logAnswerDelayMs = 0;
    // The bus report, or none (firmware without the feature).
    std::optional<BusReport> busReport = BusReport{};
    int busReportDelayMs = 1000;

    // Configuration commands answered with "Error" whatever their arguments.
    std::set<ConfigCommand> reject;
    // The dump's last line cut after its "sfx,": 0 sends the dump whole; a positive time sends
    // the rest of that line (its text and CR LF) this many milliseconds after the dump; a
    // negative one never sends it, so the dump ends without its line end.
    int dumpEndDelayMs = 0;

    std::vector<BootFault> bootFaults;
    // How long the bootloader waits for 0xC1 after "booting" before it starts the application.
    int bootloaderWaitMs = 500;
    // After the greeting: how long without a byte before the bootloader starts the application.
    int bootloaderIdleMs = 3000;

    // Hears and records, never sends a byte.
    bool silent = false;
    // Takes in bytes only after their time on the line at the port's speed (ten bits a byte), as a
    // real UART does: a pseudo-terminal hands them over at once. Answers follow from then.
    bool paceInput = false;
    // Start with a restart through the bootloader instead of a running application.
    bool bootOnStart = false;
    // Seed of the vehicle model's small variations.
    std::uint32_t seed = 1;
};

}  // namespace tv::sim
