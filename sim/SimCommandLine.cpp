/*
 * Turns the program's arguments into a SimCommandLine, and holds the help text.
 * ParseSimCommandLine walks the arguments once, left to right, and writes each option straight
 * into the result or its DeviceOptions; small helpers take apart the values that have an inner
 * structure. Problems are reported through the error text alone: the first one ends the walk, and
 * what earlier options set stays in the result, so a caller has to look at error before using the
 * rest. Settings that the device also takes as configuration commands go through
 * ApplyConfigCommand, so they follow the same rules here as there.
 */
#include "sim/SimCommandLine.h"

#include <algorithm>

#include "sim/DemoDevice.h"
#include "sim/Numbers.h"

namespace tv::sim {

namespace {

// Takes decimal, or hexadecimal after 0x, up to and including max. The limit of eight digits keeps
// a hexadecimal value within 32 bits; "0x" alone is refused. For example "0xFA" with max 0xFF
// gives 250, while "0x100" is refused.
bool Number(const std::string& text, std::uint32_t max, std::uint32_t& value)
{
    if (text.starts_with("0x") || text.starts_with("0X")) {
        const std::string digits = text.substr(2);
        return !digits.empty() && digits.size() <= 8 &&
               ParseHex(digits, static_cast<int>(digits.size()), value) && value <= max;
    }
    return ParseUnsigned(text, max, value);
}

// Keeps empty parts, so "a,,b" gives three parts and an empty text gives one empty part. Callers
// rely on this when they check the number of parts.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        // When no separator is left, at is npos and the count is huge; substr then stops at the
        // end of the text, which gives the last part.
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

// Reads "none" or three numbers S,C,P. The report is only touched once the whole text has proved
// good, so a refused value leaves the former one in place.
bool BusReportText(const std::string& text, std::optional<BusReport>& report)
{
    if (text == "none") {
        report.reset();
        return true;
    }
    const auto parts = Split(text, ',');
    std::uint32_t state = 0, can1 = 0, pad = 0;
    if (parts.size() != 3 || !Number(parts[0], 0xFF, state) || !Number(parts[1], 0xFFFF, can1) ||
        !Number(parts[2], 0xFFFF, pad))
        return false;
    // The limits given to Number above make these narrowing casts lossless; widen both together.
    report = BusReport{static_cast<std::uint8_t>(state), static_cast<std::uint16_t>(can1),
                       static_cast<std::uint16_t>(pad)};
    return true;
}

// Reads P:B:ANS. For example "1:3:SSK" gives page 1, block 3 and the answers silence, silence, K.
// On false the fault may be half filled, so the caller must drop it.
bool BootFaultText(const std::string& text, BootFault& fault)
{
    const auto parts = Split(text, ':');
    std::uint32_t page = 0, block = 0;
    if (parts.size() != 3 || !ParseUnsigned(parts[0], 1000000, page) || parts[2].empty())
        return false;
    // The header has no block number; -1 stands for it, which no real block 0..7 can collide with.
    if (parts[1] == "h")
        fault.block = -1;
    else if (ParseUnsigned(parts[1], 7, block))
        fault.block = static_cast<int>(block);
    else
        return false;
    fault.page = static_cast<int>(page);
    fault.answers.clear();
    for (char c : parts[2]) {
        if (c == 'K')
            fault.answers.push_back(BootAnswer::K);
        else if (c == 'N')
            fault.answers.push_back(BootAnswer::N);
        else if (c == 'S')
            fault.answers.push_back(BootAnswer::Silence);
        else
            return false;
    }
    return true;
}

}  // namespace

// Later options overwrite earlier ones, except --boot-fault and --reject, which add to what is
// there, and --set, which changes the configuration step by step.
SimCommandLine ParseSimCommandLine(const std::vector<std::string>& arguments)
{
    SimCommandLine result;
    // The demo settings replace the whole device, so they are put in before the walk. Otherwise
    // "--seed 5 --demo" would lose the seed; this way the order of the two does not matter.
    if (std::find(arguments.begin(), arguments.end(), "--demo") != arguments.end())
        result.device = DemoDevice::DemoOptions();
    DeviceOptions& d = result.device;

    // An error set anywhere in the body ends the loop here, so the message names the first problem
    // and is not overwritten by a later one.
    for (std::size_t i = 0; i < arguments.size() && result.error.empty(); ++i) {
        const std::string& option = arguments[i];
        // Takes the next argument as the option's value, whatever it looks like. It moves the
        // loop's own index, so the loop then goes on behind the value. On false the error is
        // already set, and callers must not call bad as well, or they would replace "needs a
        // value".
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                result.error = option + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        auto bad = [&](const std::string& text) { result.error = "bad value for " + option + ": " + text; };
        std::string text;
        std::uint32_t n = 0;
        if (option == "--help" || option == "-h") {
            result.help = true;
        } else if (option == "--demo") {
        } else if (option == "--trace") {
            result.trace = true;
        } else if (option == "--strict-baud") {
            d.strictBaud = true;
        } else if (option == "--silent") {
            d.silent = true;
        } else if (option == "--boot-on-start") {
            d.bootOnStart = true;
        } else if (option == "--link") {
            if (value(text))
                result.link = text;
        } else if (option == "--count") {
            if (!value(text))
                break;
            // ParseUnsigned checks only the upper limit, so zero needs the second test.
            if (ParseUnsigned(text, SimCommandLine::MaxDevices, n) && n >= 1)
                result.count = static_cast<int>(n);
            else
                bad(text);
        } else if (option == "--version-text") {
            if (value(text))
                d.versionText = text;
        } else if (option == "--generation") {
            if (!value(text))
                break;
            if (ParseUnsigned(text, 15, n))
                d.hardwareGeneration = static_cast<int>(n);
            else
                bad(text);
        } else if (option == "--uart-rate") {
            // The order of the two tests matters: without a value the right side is skipped and
            // the "needs a value" message stays.
            if (value(text) && !ApplyConfigCommand(d.config, ConfigCommand::Sbaud, text))
                bad(text);
        } else if (option == "--log-rate") {
            double rate = 0;
            if (!value(text))
                break;
            if (ParseDecimal(text, rate) && rate >= 0 && rate <= 100000)
                d.logFramesPerSecond = rate;
            else
                bad(text);
        } else if (option == "--bus-report") {
            if (value(text) && !BusReportText(text, d.busReport))
                bad(text);
        } else if (option == "--bus-report-delay" || option == "--boot-wait" ||
                   option == "--boot-idle" || option == "--seed") {
            if (!value(text))
                break;
            // The times are limited to 3600000 ms, one hour, which also keeps the casts to int
            // below in range; the seed may use all 32 bits.
            if (!ParseUnsigned(text, option == "--seed" ? 0xFFFFFFFFu : 3600000, n)) {
                bad(text);
            } else if (option == "--bus-report-delay") {
                d.busReportDelayMs = static_cast<int>(n);
            } else if (option == "--boot-wait") {
                d.bootloaderWaitMs = static_cast<int>(n);
            } else if (option == "--boot-idle") {
                d.bootloaderIdleMs = static_cast<int>(n);
            } else {
                d.seed = n;
            }
        } else if (option == "--reject") {
            if (!value(text))
                break;
            // Leaves only this inner loop at a bad name; the error then ends the outer one. The
            // message shows the one name that failed, not the whole list.
            for (const std::string& name : Split(text, ',')) {
                ConfigCommand command;
                if (!ConfigCommandFromName(name, command)) {
                    bad(name);
                    break;
                }
                d.reject.insert(command);
            }
        } else if (option == "--boot-fault") {
            BootFault fault;
            if (!value(text))
                break;
            if (BootFaultText(text, fault))
                d.bootFaults.push_back(fault);
            else
                bad(text);
        } else if (option == "--set") {
            if (!value(text))
                break;
            // Only the first comma separates: "sint,2,5" becomes the name "sint" and the arguments
            // "2,5". Without a comma the whole text is the name and the arguments are empty.
            const std::size_t comma = text.find(',');
            const std::string name = text.substr(0, comma);
            const std::string args = comma == std::string::npos ? "" : text.substr(comma + 1);
            ConfigCommand which;
            // The name alone does not settle the command, as the arguments can select a different
            // form of it, so both go to ClassifyConfigCommand. Its result is read only when it
            // succeeded.
            if (!ClassifyConfigCommand(name, args, which) || !ApplyConfigCommand(d.config, which, args))
                bad(text);
        } else {
            result.error = "unknown option: " + option;
        }
    }
    return result;
}

// The ranges written in this text are plain words, not taken from the code: 1..64 repeats
// MaxDevices and 0..15 the limit of --generation, so change them together. The text starts right
// behind the opening parenthesis to avoid an empty first line.
std::string SimUsageText()
{
    return R"(Usage: orvex-sim [options]

Serves a simulated ORVEX FMS interface on a pseudo-terminal. The first line printed is the
port's path; open it like any serial port. Runs until SIGINT or SIGTERM.

Options:
  --link PATH             also put a symbolic link to the port at PATH (removed on exit)
  --count N               serve N independent devices (1..64), each with its own settings,
                          stored data and mode, on its own pseudo-terminal; their paths are
                          printed one a line, and --link PREFIX links them as PREFIX0 ...
                          PREFIX<N-1>. The options below apply to every one of them
  --demo                  start from the demo device's settings (several frames on, a bus
                          report, CAN traffic); the options below change them
  --generation N          hardware generation 0..15 reported by the bootloader (default 3)
  --version-text TEXT     the text of the "ver," line (default ORVEX-FMS_HW<N>_v3.4.44-sha8c1f2d7)
  --uart-rate RATE        the device's UART rate: 2400, 4800, 9600, 19200, 38400, 57600 or
                          115200 (default 115200)
  --strict-baud           hear and answer only while the port's speed equals the UART rate
                          (115200 in the bootloader)
  --set COMMAND           set a stored setting with a configuration command as the program
                          sends it, without "#" (for example sint,2,5,0,0,0,0,0,0,0,10 or
                          sfx,%0D%0A); may be given several times
  --log-rate N            CAN frames per second in LOG mode (default 150, with --demo each
                          message at its own period; 0 for a silent bus); never more than the
                          line carries
  --bus-report S,C,P      the bus report: state S (0x0..0xF), CAN1 speed C and ORVEXpad speed P
                          in kbit/s (default 0x1,250,0)
  --bus-report none       send no bus report (firmware without the feature)
  --bus-report-delay MS   time from entering LOG mode to the report (default 1000)
  --reject LIST           answer these configuration commands with "Error", comma-separated:
                          sbaud, sbaud-long (the form with the handshake flag only), cbaud,
                          sint, soff, mask, calib, spt, pfx, sfx
  --boot-wait MS          how long the bootloader waits for 0xC1 after "booting" (default 500)
  --boot-idle MS          after the greeting, how long without a byte before the application
                          starts (default 3000)
  --boot-fault P:B:ANS    answers of page P (0 = first) to its header (B = h) or block B (0..7),
                          one letter per transmission: K, N or S (silence); later ones get K.
                          For example 0:h:N or 1:3:SSK. May be given several times
  --silent                hear everything, answer nothing
  --boot-on-start         start with a restart through the bootloader
  --seed N                seed of the simulated truck's variations (default 1)
  --trace                 print every chunk received, with the device's mode, on standard error
  --help                  show this text

While running:
  SIGUSR1, or the line "power" on standard input, power-cycles the device (it restarts
  through the bootloader); with several devices every one, or only device K with "power K".
  The line "status" prints the mode, UART rate, odometer and the upload seen so far (one line
  a device, each starting with its number when there are several); "quit" ends the program.
)";
}

}  // namespace tv::sim
