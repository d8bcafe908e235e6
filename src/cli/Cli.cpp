#include "cli/Cli.h"

#include <QMap>
#include <algorithm>

#include "BuildSettings.h"
#include "cli/CliReportLine.h"
#include "cli/Platform.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "ops/OperationResult.h"
#include "sim/DemoDevice.h"

namespace tv::cli {

namespace {

int RunVersion(const Options&, const Console& console)
{
    std::string line = "tarnivolator-cli ";
    line += build::ProgramVersion;
    line += "\n";
    console.Out(line);
    return ExitOk;
}

// One row of the command table. Parse checks options against it, the help texts come from its
// usage, and RunCommand calls its function.
struct Command {
    const char* name;
    // The options it takes, space separated. A command that takes --all-ports works on several
    // ports at once: RunOnPorts runs it once a port.
    const char* options;
    const char* usage;
    CommandFunction run;
};

// A string literal that the compiler joins to its neighbours in the table, so the commands that
// work on several ports share one wording.
#define SEVERAL_PORTS                                                                           \
    "  With several ports (--port given again, or --all-ports for every port that `ports`\n"    \
    "  lists) it works on all of them at once: each line starts with its port, and one line a\n" \
    "  port ends the output: the port, the device's version (- when unknown) and ok or\n"      \
    "  failed: WHY, separated by tabs. It succeeds only when every port does."

// The general help lists the commands in this order and prints only the first line of each usage,
// so that line must make sense alone. An option must stand in the second column, or Parse refuses
// it even if the usage text mentions it.
const Command Commands[] = {
    {"ports", "--port --demo",
     "ports [--demo] [--port P]...\n  Lists the serial ports with their descriptions.", RunPorts},
    {"detect", "--port --all-ports --demo --report",
     "detect [--port P... | --all-ports | --demo] [--report FILE]\n"
     "  Searches every port (or P) at every rate for the device and\n"
     "  prints the port and rate it answers at.\n" SEVERAL_PORTS,
     RunDetect},
    {"get", "--port --all-ports --baud --demo -o --json --report",
     "get (--port P... | --all-ports | --demo) [--baud R] [-o FILE.orx] [--json] [--report FILE]\n"
     "  Reads the device's configuration and prints it as a .orx file (or JSON).\n"
     SEVERAL_PORTS "\n  -o then needs {port} in its name: a file a port.",
     RunGet},
    {"set", "--port --all-ports --baud --demo --report",
     "set (--port P... | --all-ports | --demo) [--baud R] [--report FILE] FILE.orx\n"
     "  Writes the file's configuration to the device; names the settings it refused.\n"
     SEVERAL_PORTS,
     RunSet},
    {"verify", "--port --all-ports --baud --demo --json --report",
     "verify (--port P... | --all-ports | --demo) [--baud R] [--json] [--report FILE] FILE.orx\n"
     "  Reads the device's configuration and compares it with the file, setting by setting, as\n"
     "  the Settings page reads both. Prints \"matches FILE.orx\" and exits 0 when they agree;\n"
     "  otherwise one line per difference, exit status 1:\n"
     "    SETTING: device \"VALUE\", file \"VALUE\"\n"
     "  --json prints one object:\n"
     "    {\"file\", \"equal\", \"differences\": [{\"setting\", \"device\", \"file\"}]}\n"
     "  A file that cannot be read, or lacks a line, is refused with exit status 2.\n"
     SEVERAL_PORTS,
     RunVerify},
    {"log", "--port --baud --demo --candump --decode --json --dbc --duration -o",
     "log (--port P | --demo) [--baud R] [--candump | --decode [--json] [--dbc FILE.dbc]...]\n"
     "    [--duration S] [-o FILE]\n"
     "  Captures the CAN traffic in LOG mode, one line a frame, until S seconds have passed or\n"
     "  Ctrl-C; then leaves LOG mode and puts the device back in FMS Mode. --decode writes each\n"
     "  frame's signals by name instead, as `decode` does.",
     RunLog},
    {"decode", "--dbc --json",
     "decode FILE [--dbc FILE.dbc]... [--json]\n"
     "  Decodes a capture file or a candump log by the built-in FMS database and the --dbc\n"
     "  files (a later one overrides), one line a frame: time, identifier, message and\n"
     "  name=value pairs, or with --json one JSON object a line.",
     RunDecode},
    {"output", "--port --baud --demo --duration -o",
     "output (--port P | --demo) [--baud R] [--duration S] [-o FILE]\n"
     "  Starts the device's FMS output and prints it until S seconds have passed or Ctrl-C.",
     RunOutput},
    {"upload", "--port --all-ports --baud --demo --report",
     "upload (--port P... | --all-ports | --demo) [--baud R] [--report FILE] FILE.upd\n"
     "  Uploads firmware through the device's bootloader.\n" SEVERAL_PORTS,
     RunUpload},
    {"coverage", "--csv",
     "coverage FILE [--csv]\n"
     "  Reports how a recording (a capture file or a candump log) covers the FMS standard: every\n"
     "  FMS message seen or not, how often against the standard, its newest values.",
     RunCoverage},
    {"version", "", "version\n  Prints the program's version.", RunVersion},
};

#undef SEVERAL_PORTS

// The name must match exactly. The pointer leads into the constant table and stays valid; an
// unknown or empty name gives null.
const Command* FindCommand(const QString& name)
{
    for (const Command& command : Commands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

std::string GeneralUsage()
{
    std::string text = "usage: tarnivolator-cli COMMAND [OPTIONS]\n\ncommands:\n";
    // Cuts each usage at its first line end.
    for (const Command& command : Commands)
        text += "  " + std::string(command.usage).substr(0, std::string(command.usage).find('\n')) +
                "\n";
    text += "\n  --port P      the serial port (a name such as ttyUSB0, or a path); get, set,\n"
            "                verify, upload and detect take it again for more ports at once\n"
            "  --all-ports   every port that `ports` lists, at once\n"
            "  --baud R      the port's rate, one of 2400 ... 115200 (default 115200)\n"
            "  --demo        use the built-in demo device instead of a port\n"
            "  --report FILE append one JSON line per device and operation to FILE: time\n"
            "                (UTC), port, version, generation, operation, file, sha256,\n"
            "                outcome, message, and the differences (verify) or the refused\n"
            "                commands (set); a report that cannot be written: exit status 2\n"
            "  --help        help for a command\n\n"
            "exit status: 0 success, 1 the device refused, did not answer or cannot be reached\n"
            "(verify: or its configuration differs from the file), 2 bad usage, an unreadable\n"
            "file or a report that cannot be written\n";
    return text;
}

// Splits the list so that whole options are compared: --dem does not pass for --demo.
bool Takes(const Command& command, const QString& option)
{
    return QString::fromLatin1(command.options).split(u' ').contains(option);
}

// Parses the arguments; an error text when they are wrong.
std::optional<std::string> Parse(const QStringList& arguments, Options& options)
{
    const Command* command = nullptr;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (!command) {
            if (argument.startsWith(u'-'))
                return "a command comes first, not " + argument.toStdString();
            command = FindCommand(argument);
            if (!command)
                return "unknown command " + argument.toStdString();
            options.command = argument;
            continue;
        }
        if (!argument.startsWith(u'-') || argument == QLatin1String("-")) {
            if (!options.file.isEmpty())
                return "one file only: " + argument.toStdString();
            options.file = argument;
            continue;
        }
        if (argument == QLatin1String("--csv") && Takes(*command, argument)) {
            options.csv = true;
            continue;
        }
        if (argument == QLatin1String("--demo-in-process") &&
            Takes(*command, QStringLiteral("--demo"))) {
            options.demo = options.demoInProcess = true;
            continue;
        }
        if (!Takes(*command, argument))
            return "unknown option " + argument.toStdString() + " for " + command->name;
        if (argument == QLatin1String("--decode")) {
            options.decode = true;
            continue;
        }
        const bool flag = argument == QLatin1String("--demo") ||
                          argument == QLatin1String("--json") ||
                          argument == QLatin1String("--candump") ||
                          argument == QLatin1String("--all-ports");
        if (flag) {
            (argument == QLatin1String("--demo")        ? options.demo
             : argument == QLatin1String("--json")      ? options.json
             : argument == QLatin1String("--all-ports") ? options.allPorts
                                                        : options.candump) = true;
            continue;
        }
        if (i + 1 >= arguments.size())
            return argument.toStdString() + " needs a value";
        const QString value = arguments[++i];
        bool ok = false;
        if (argument == QLatin1String("--port")) {
            if (options.ports.contains(value))
                return "--port " + value.toStdString() + " is given twice";
            options.port = value;
            options.ports << value;
        } else if (argument == QLatin1String("--baud")) {
            options.baud = value.toInt(&ok);
            const bool known =
                std::find(UartRates.begin(), UartRates.end(), options.baud) != UartRates.end();
            if (!ok || !known)
                return "--baud takes one of 2400 4800 9600 19200 38400 57600 115200, not " +
                       value.toStdString();
        } else if (argument == QLatin1String("--duration")) {
            const double seconds = value.toDouble(&ok);
            if (!ok || !(seconds > 0) || seconds > 7 * 24 * 3600)
                return "--duration takes a number of seconds above 0, not " + value.toStdString();
            options.durationSeconds = seconds;
        } else if (argument == QLatin1String("-o")) {
            options.output = value;
        } else if (argument == QLatin1String("--dbc")) {
            options.dbcFiles << value;
        } else if (argument == QLatin1String("--report")) {
            options.report = value;
        }
    }
    if (!command)
        return options.help ? std::nullopt : std::optional<std::string>("no command given");
    if (options.help)
        return std::nullopt;
    // A recording's coverage needs its file and no device.
    if (options.command == QLatin1String("coverage"))
        return options.file.isEmpty() ? std::optional<std::string>("coverage needs a file")
                                      : std::nullopt;
    const QString name = options.command;
    const bool device = name != QLatin1String("ports") && name != QLatin1String("version") &&
                        name != QLatin1String("decode");
    const bool severalPorts = Takes(*command, QStringLiteral("--all-ports"));
    if (device && name != QLatin1String("detect") && options.port.isEmpty() && !options.demo &&
        !options.allPorts)
        return name.toStdString() + " needs --port P or --demo";
    if (options.demo && !options.port.isEmpty() && name != QLatin1String("ports"))
        return "--port and --demo exclude each other";
    if (options.demo && options.allPorts)
        return "--all-ports and --demo exclude each other";
    if (options.ports.size() > 1 && device && !severalPorts)
        return name.toStdString() + " works on one port: give --port once";
    // One file a port, or the ports would write over each other's.
    const bool onSeveral = options.allPorts || options.ports.size() > 1;
    if (onSeveral && !options.output.isEmpty() && !options.output.contains(u"{port}"))
        return "-o needs {port} in its name when there are several ports, for example "
               "-o {port}.orx";
    if (name == QLatin1String("log")) {
        if (options.decode && options.candump)
            return "--decode and --candump exclude each other";
        if (!options.decode && options.json)
            return "log takes --json only with --decode";
        if (!options.decode && !options.dbcFiles.isEmpty())
            return "log takes --dbc only with --decode";
    }
    const bool needsFile = name == QLatin1String("set") || name == QLatin1String("upload") ||
                           name == QLatin1String("verify") || name == QLatin1String("decode");
    if (needsFile && options.file.isEmpty())
        return name.toStdString() + " needs a file";
    if (!needsFile && !options.file.isEmpty())
        return "unexpected argument " + options.file.toStdString();
    return std::nullopt;
}

}  // namespace

// Replaces each run of line ends by one space: "a\r\nb" becomes "a b". Line ends at the start or
// the end vanish, because the space is added only when text stands before it and more text
// follows. A space that already follows the line end is not doubled.
std::string OneLine(std::string_view text)
{
    std::string line;
    bool pendingSpace = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            pendingSpace = !line.empty();
            continue;
        }
        if (pendingSpace && c != ' ')
            line += ' ';
        pendingSpace = false;
        line += c;
    }
    return line;
}

namespace {

void Write(const Console& console, bool toError, std::string_view text)
{
    if (!console.lines) {
        WriteText(toError ? console.err : console.out, text);
        return;
    }
    // Line by line, so that every line can carry its port; a last piece without its end is a
    // line too, as nothing of this port's may be left half-printed.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        console.lines(toError, text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

}  // namespace

void Console::Out(std::string_view text) const
{
    Write(*this, false, text);
}

void Console::Error(std::string_view text) const
{
    // The record keeps the text without the "error: " prefix, and a later error replaces an
    // earlier one.
    if (record)
        record->lastError = OneLine(text);
    Write(*this, true, "error: " + OneLine(text) + "\n");
}

void Console::Note(std::string_view text) const
{
    // Goes to the error stream, so the regular output holds only the command's results.
    Write(*this, true, OneLine(text) + "\n");
}

std::unique_ptr<sim::DemoDevice> StartDemoDevice(const Options& options)
{
    return std::make_unique<sim::DemoDevice>(
        sim::DemoDevice::DemoOptions(),
        options.demoInProcess ? sim::DemoLine::InProcess : sim::DemoLine::Default);
}

Session::Session() : link_(std::make_unique<DeviceLink>())
{
    // Keeps the link's own words about the loss, which FailureText later prefers to the general
    // message of a result.
    QObject::connect(link_.get(), &DeviceLink::PortLost,
                     [this](const QString& message) { lost_ = message; });
}

Session::~Session()
{
    // The port is closed and the link destroyed here, in the body, while the other members still
    // exist: the handler above writes to lost_, and a demo device must outlast the link that talks
    // to it.
    link_->Session.Close();
    link_.reset();
}

bool Session::Open(const Options& options, const Console& console)
{
    QString name = options.port;
    QString location;
    if (options.demo) {
        try {
            demo_ = StartDemoDevice(options);
        } catch (const std::exception& error) {
            console.Error(std::string("the demo device could not be started: ") + error.what());
            return false;
        }
        name = QStringLiteral("DEMO");
        location = QString::fromStdString(demo_->PortPath());
    }
    // As CONNECT does: the receive pump brings the replies that the waits look for.
    if (!link_->Session.Open(name, location, options.baud)) {
        const std::string message =
            "cannot open " + name.toStdString() + ": " + link_->ComPort1.LastError().toStdString();
        console.Error(message);
        NoteFailure(options, Outcome::PortLost, message);
        return false;
    }
    return true;
}

// The link's message replaces the result's own only if the port was lost and the link gave a
// reason; otherwise the result speaks for itself.
std::string Session::FailureText(const OperationResult& result) const
{
    if (result.outcome == Outcome::PortLost && !lost_.isEmpty())
        return lost_.toStdString();
    return result.message;
}

void Session::RestoreFmsMode()
{
    // Only a restart needs the wait below; any other answer leaves nothing to wait for.
    if (link_->Session.RestoreFmsMode() != FmsRestore::Restarted)
        return;
    // It restarts through its bootloader, which hears no commands: the command's first question
    // would go unanswered, and the upload would take the silence for a device in its bootloader.
    constexpr int RestartChecks = 6;  // "#FMS" waits half a second for its answer
    // The first answer ends the wait. Six checks of half a second give the device about three
    // seconds, after which the method returns without reporting anything.
    for (int check = 0; check < RestartChecks; ++check)
        if (link_->SwitchToFmsMode())
            return;
}

// Parse comes first, so nothing is opened or written for a wrong command line. The exit status of
// the chosen path is returned unchanged.
int RunCli(const QStringList& arguments, const Console& console)
{
    Options options;
    if (const std::optional<std::string> wrong = Parse(arguments, options)) {
        console.Error(*wrong + " (see tarnivolator-cli --help)");
        return ExitUsage;
    }
    if (options.help) {
        // Null when help was asked for without a command, which selects the general usage.
        const Command* command = FindCommand(options.command);
        console.Out(command ? "usage: tarnivolator-cli " + std::string(command->usage) + "\n"
                            : GeneralUsage());
        return ExitOk;
    }
    if (options.allPorts || options.ports.size() > 1)
        return RunOnPorts(RunCommand, options, console);
    // A single port's file name goes through OutputForPort too. A demo run has no port and keeps
    // the name as given.
    if (!options.output.isEmpty() && !options.port.isEmpty())
        options.output = OutputForPort(options.output, options.port);
    return RunCommand(options, console);
}

// Runs a command and turns what it throws into a printed error, a note in the record and
// ExitDevice, so that these exceptions do not reach the caller.
int RunGuarded(CommandFunction command, const Options& options, const Console& console)
{
    try {
        return command(options, console);
    } catch (const PortLostError& error) {
        console.Error(error.what());
        NoteFailure(options, Outcome::PortLost, error.what());
        return ExitDevice;
    } catch (const std::exception& error) {
        console.Error(error.what());
        Note(options, [&](DeviceRecord& r) {
            // An outcome that the command noted before it threw is kept; NoAnswer is filled in
            // only where there is none.
            r.outcome = r.outcome.value_or(Outcome::NoAnswer);
            r.message = error.what();
        });
        return ExitDevice;
    }
}

namespace {

// The outcome a command did not name, from how it exited.
Outcome OutcomeOfStatus(int status)
{
    // Any status other than success and bad usage counts as NoAnswer, ExitDevice included.
    return status == ExitOk ? Outcome::Done : status == ExitUsage ? Outcome::BadInput
                                                                  : Outcome::NoAnswer;
}

}  // namespace

// Runs one command for one port or the demo device. Parse has already found the command's name in
// the table, so the lookup cannot give null here. A record is kept only when someone reads it: the
// report file, or the caller through console.record.
int RunCommand(const Options& options, const Console& console)
{
    const bool reported = !options.report.isEmpty();
    if (!reported && !console.record)
        return RunGuarded(FindCommand(options.command)->run, options, console);
    DeviceRecord record;
    record.operation = options.command.toStdString();
    record.port = options.demo ? QStringLiteral("DEMO") : options.port;
    if (options.command != QLatin1String("get"))
        record.file = options.file;
    if (reported) {
        try {
            // Checked first: a device worked on without its record would have to be done again.
            CheckRecordFile(options.report);
        } catch (const std::exception& error) {
            console.Error(error.what());
            return ExitUsage;
        }
    }
    Options recorded = options;
    // The options are constant, so a copy carries the pointer. The record is a local of this call,
    // so the pointer must not be kept after the command returns.
    recorded.record = &record;
    const int status = RunGuarded(FindCommand(options.command)->run, recorded, console);
    // The port's summary line takes its version from the record, so it cannot tell another one
    // than the report line.
    if (console.record)
        console.record->version = record.version.value_or("");
    if (!reported)
        return status;
    // What the command itself noted is more exact than its exit status, which only fills the gap.
    if (!record.outcome)
        record.outcome = OutcomeOfStatus(status);
    try {
        AppendRecordLine(options.report, FormatRecordLine(record, RecordTimeNow()));
    } catch (const std::exception& error) {
        // An unwritten report line changes the exit status to ExitUsage even when the command
        // succeeded, as the general help announces.
        console.Error(error.what());
        return ExitUsage;
    }
    return status;
}

}  // namespace tv::cli
