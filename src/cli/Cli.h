#pragma once
// tarnivolator-cli: the device's jobs from a terminal. Each command runs the same link-layer
// operations as the pages and prints what they report.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tv {
class DeviceLink;
struct StreamFrameTexts;
struct OperationResult;
struct ParsedConfigurationDump;
namespace sim {
class DemoDevice;
}
}  // namespace tv

namespace tv::cli {

struct DeviceRecord;

// Exit statuses.
inline constexpr int ExitOk = 0;
inline constexpr int ExitDevice = 1;  // the device refused, did not answer, or cannot be reached
inline constexpr int ExitUsage = 2;   // bad usage, a missing or unreadable file

struct Options {
    QString command;
    QString port;       // the one port the command works on
    QStringList ports;  // every --port, in the order given
    bool allPorts = false;
    int baud = 115200;
    bool demo = false;
    // --demo-in-process, not in the usage: --demo on a line inside the program, as on Windows,
    // also where there are pseudo-terminals (the tests of the real program take this way).
    bool demoInProcess = false;
    bool help = false;
    bool json = false;
    bool candump = false;
    bool decode = false;   // log --decode
    QStringList dbcFiles;  // --dbc FILE, in their order: a later one overrides
    std::optional<double> durationSeconds;
    QString output;    // -o FILE
    QString file;      // the .orx or .upd operand
    bool csv = false;  // coverage --csv
    QString report;    // --report FILE
    // Where a command notes what it learns for the report line; null without --report.
    DeviceRecord* record = nullptr;
};

// What the command line learns of one port's device while a command works on it.
struct PortRecord {
    std::string version;    // the version its report line names, empty when that is null
    std::string lastError;  // the last error line, without its "error: "
};

// Where a command writes: standard output for results, standard error for errors, notes and the
// progress bar (drawn only when standard error is a terminal).
struct Console {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool errIsTerminal = false;
    bool inIsTerminal = false;
    // Set while the command works on one port among several: every line goes here whole, without
    // its line end, instead of to `out` (toError false) or `err`.
    std::function<void(bool toError, std::string_view line)> lines;
    // Set alike: where the command notes what it learns of the port's device.
    PortRecord* record = nullptr;

    void Out(std::string_view text) const;
    // "error: " + text on one line.
    void Error(std::string_view text) const;
    void Note(std::string_view text) const;
};

// A message on one line: CR and LF become spaces, runs of them one space.
std::string OneLine(std::string_view text);

// Runs the command line (without the program's name). Needs a QCoreApplication.
int RunCli(const QStringList& arguments, const Console& console);
// Runs one parsed command against its one device, and appends its --report line. A report that
// cannot be written is an error with ExitUsage: a device without its record does not pass. The
// console's record, when it has one, gets the version that the line names.
int RunCommand(const Options& options, const Console& console);

using CommandFunction = int (*)(const Options& options, const Console& console);

// Runs `command` on every port of `options` at once: each port in a thread of its own, with its
// own event loop, link and session, since the link's waits are nested event loops and two of them
// cannot wait side by side in one thread. Every line a port prints comes out whole with the
// port's name before it; one summary line a port follows at the end. 0 when every port
// succeeded, 2 when one failed for bad usage or an unwritable file, else 1.
int RunOnPorts(CommandFunction command, const Options& options, const Console& console);
// The command's status, with the errors that escape it printed as its error line.
int RunGuarded(CommandFunction command, const Options& options, const Console& console);

// A port's name as it may stand in a file name: ttyUSB0 stays, /dev/pts/3 becomes dev_pts_3;
// no separator and no leading dot is left, so the name cannot lead out of the folder.
QString PortFileName(const QString& port);
// `-o`'s name for `port`: "{port}" replaced by PortFileName(port).
QString OutputForPort(const QString& output, const QString& port);

// The demo device of --demo, served where `options` ask. Throws std::runtime_error when it
// cannot be started.
std::unique_ptr<sim::DemoDevice> StartDemoDevice(const Options& options);

// What the device commands share: the link with its port open, the demo device if one serves.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the demo device or names the port, and opens it at the chosen rate. False after
    // printing why.
    bool Open(const Options& options, const Console& console);
    // What CONNECT does once the port is open: the device back in FMS Mode, out of a LOG mode
    // that an earlier capture or window left behind. A device that had to restart for it is
    // given the time to come back before the command asks it anything.
    void RestoreFmsMode();
    DeviceLink& Link() { return *link_; }
    // The lost-port message, empty while the port is fine.
    const QString& LostMessage() const { return lost_; }
    // The error line of an operation that failed: for a lost port the loss's own message, which
    // the operation's result leaves out.
    std::string FailureText(const OperationResult& result) const;

private:
    std::unique_ptr<sim::DemoDevice> demo_;
    std::unique_ptr<DeviceLink> link_;
    QString lost_;
};

int RunCoverage(const Options& options, const Console& console);
int RunPorts(const Options& options, const Console& console);
int RunDetect(const Options& options, const Console& console);
int RunGet(const Options& options, const Console& console);
int RunSet(const Options& options, const Console& console);
int RunLog(const Options& options, const Console& console);
int RunOutput(const Options& options, const Console& console);
int RunUpload(const Options& options, const Console& console);
int RunDecode(const Options& options, const Console& console);
int RunVerify(const Options& options, const Console& console);

// The decoded line (with its end) of each live frame, by the built-in FMS database and the
// options' --dbc files; empty for a service frame. Null after printing why a database does not read.
using LiveLines = std::function<std::string(const StreamFrameTexts&)>;
LiveLines LiveDecodedLines(const Options& options, const Console& console);

// Reads the device's configuration as "Get config" does, with Ctrl-C as its stop, and sends the
// device back towards FMS Mode afterwards. Done with the whole dump, or how it failed.
OperationResult ReadDeviceConfiguration(Session& session, std::string& dump);
// The error line for a device's dump that has lines that could not be read, or "" when it has
// none: nothing is `done` ("printed", "compared") from such a dump, since those settings are not
// known.
std::string UnreadDumpError(const ParsedConfigurationDump& parsed, std::string_view done);
// Warns, when there are any, of the values read outside the Settings page's rules: they are used
// as they stand.
void WarnOfValuesOutsideTheRules(const ParsedConfigurationDump& parsed, const Console& console);
// A configuration file as set and verify take it: readable, with every line present and
// readable. ExitOk with the parsed file; otherwise the exit status after the error line, which
// ends with `consequence` where the file itself is at fault ("nothing was sent").
int ReadWholeConfigurationFile(const std::string& path, const Console& console,
                               std::string_view consequence, ParsedConfigurationDump& parsed);

}  // namespace tv::cli
