// The command line's short commands: ports, detect, get and set.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/SettingsFile.h"
#include "cli/Cli.h"
#include "cli/CliReport.h"
#include "cli/CliReportLine.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationFile.h"
#include "config/OutsideRules.h"
#include "config/SettingsPageModel.h"
#include "cli/Interrupt.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/PortList.h"
#include "link/Protocol.h"
#include "ops/ConfigExchange.h"
#include "sim/DemoDevice.h"

namespace tv::cli {

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The device's texts are bytes: JSON carries each as the character of the same value.
QString Bytes(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ConfigurationJson(const DeviceConfiguration& config)
{
    QJsonArray frames;
    for (int k = 0; k < FrameCount; ++k)
        frames.append(QJsonObject{{"frame", k + 1},
                                  {"enabled", config.frameEnabled[k]},
                                  {"repeatTime", Bytes(config.repeatTime[k])},
                                  {"startDelay", Bytes(config.startDelay[k])}});
    const QJsonObject object{
        {"version", Bytes(config.version)},
        {"uartRate", std::string(UartRateTexts[config.uartRateIndex]).c_str()},
        {"handshake", config.handshake},
        {"canRate", std::string(CanRateTexts[config.canRateIndex]).c_str()},
        {"autoBaud", config.autoBaud},
        {"frames", frames},
        {"mask", Q("00" + MaskHexDigits(config.mask))},
        {"speedCalibration", Bytes(config.speedCalibration)},
        {"fuelCalibration", Bytes(config.fuelCalibration)},
        {"separator", Bytes(config.separator)},
        {"prefix", Bytes(config.prefix)},
        {"suffix", Bytes(config.suffix)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// The bits of the error word named by the commands that carry them.
std::string RefusedCommands(const ConfigurationCommands& commands, unsigned errorWord)
{
    // Goes through the commands in the order they were built and keeps those whose bit is set.
    // With error bits 1, 2 and 4 on three commands, an error word of 5 names the first and the
    // third, joined by a comma and a space. A bit that belongs to no command adds nothing.
    std::string names;
    for (const ConfigurationCommand& command : commands.commands)
        if (errorWord & command.errorBit)
            names += (names.empty() ? "" : ", ") + command.text;
    return names;
}

}  // namespace

int RunPorts(const Options& options, const Console& console)
{
    PortSources sources;
    std::unique_ptr<sim::DemoDevice> demo;
    sources.extraPaths = options.ports;
    if (options.demo) {
        demo = StartDemoDevice(options);
        sources.demoLocation = QString::fromStdString(demo->PortPath());
    }
    for (const PortEntry& entry : ScanPorts(sources)) {
        std::string line = entry.name.toStdString();
        if (!entry.location.isEmpty() && entry.location != entry.name)
            line += "\t" + entry.location.toStdString();
        if (!entry.description.isEmpty())
            line += "\t" + entry.description.toStdString();
        console.Out(line + "\n");
    }
    return ExitOk;
}

int RunDetect(const Options& options, const Console& console)
{
    PortSources sources;
    std::unique_ptr<sim::DemoDevice> demo;
    if (!options.port.isEmpty()) {
        sources.systemPorts = false;
        sources.extraPaths << options.port;
    }
    if (options.demo) {
        demo = StartDemoDevice(options);
        sources.systemPorts = false;
        sources.demoLocation = QString::fromStdString(demo->PortPath());
    }
    const QList<PortEntry> entries = ScanPorts(sources);
    if (entries.isEmpty()) {
        console.Error(search_text::NoPorts.toStdString());
        NoteFailure(options, Outcome::NoAnswer, search_text::NoPorts.toStdString());
        return ExitDevice;
    }
    DeviceLink link;
    // Found, the device is back in FMS Mode, as the window's AUTO detect leaves it.
    const SearchResult result = link.Session.Search(entries, {}, {});
    if (!result.Found()) {
        console.Error(search_text::NotDetected.toStdString());
        NoteFailure(options, result.lost ? Outcome::PortLost : Outcome::NoAnswer,
                    search_text::NotDetected.toStdString());
        return ExitDevice;
    }
    Note(options, [&](DeviceRecord& r) {
        r.port = entries[result.entry].name;
        r.outcome = Outcome::Done;
    });
    console.Out(entries[result.entry].name.toStdString() + "\t" +
                std::to_string(UartRates[result.rateCode - 1]) + "\n");
    return ExitOk;
}

std::string UnreadDumpError(const ParsedConfigurationDump& parsed, std::string_view done)
{
    if (parsed.unreadLines.empty())
        return {};
    std::string lines;
    for (const UnreadLine& line : parsed.unreadLines)
        lines += (lines.empty() ? "\"" : ", \"") + ShownConfigurationText(line.text) + "\"";
    return "The device's configuration could not be read whole, so nothing was " +
           std::string(done) + "; these lines could not be read: " + lines;
}

void WarnOfValuesOutsideTheRules(const ParsedConfigurationDump& parsed, const Console& console)
{
    const std::vector<OutsideRule> outside = OutsidePageRules(parsed);
    if (!outside.empty())
        ConsoleReport(console).Message(
            std::string(OutsideRulesHeading) + ":\r\n" + OutsideRulesList(outside),
            ReportKind::Warning);
}

OperationResult ReadDeviceConfiguration(Session& session, std::string& dump)
{
    OperationRunner runner(&session.Link(), nullptr);
    {
        // Ctrl-C ends the read where it stands; the device stays in configuration mode.
        StopOnInterrupt stop(runner);
        // The lambda fills the caller's dump by reference, and Run hands back the exchange's
        // outcome. The enclosing block ends the interrupt handling before FMS Mode is restored, so
        // it covers the read alone. A read that failed or was stopped returns from inside the
        // block and skips the restore.
        const OperationResult read = runner.Run("get", Stoppable::Yes, [&] {
            ConfigurationReading exchange(session.Link());
            return exchange.Run(dump);
        });
        if (!read.Ok())
            return read;
    }
    // As the program's window does when it closes.
    session.Link().Session.RestoreFmsMode();
    return OperationResult::Done();
}

int RunGet(const Options& options, const Console& console)
{
    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    session.RestoreFmsMode();
    std::string dump;
    if (const OperationResult read = ReadDeviceConfiguration(session, dump); !read.Ok()) {
        const std::string message = session.FailureText(read);
        console.Error(message);
        NoteFailure(options, read.outcome, message);
        return ExitDevice;
    }
    const ParsedConfigurationDump parsed = ParseConfigurationDump(dump);
    Note(options, [&](DeviceRecord& r) {
        r.SetVersionLine(parsed.version.value_or(""));
        r.outcome = Outcome::Done;
    });
    // A line that could not be read would be printed as a value the device does not hold.
    if (const std::string error = UnreadDumpError(parsed, "printed"); !error.empty()) {
        console.Error(error);
        NoteFailure(options, Outcome::NoAnswer, error);
        return ExitDevice;
    }
    DeviceConfiguration config = StartupConfiguration();
    ApplyConfigurationDump(parsed, config);
    WarnOfValuesOutsideTheRules(parsed, console);
    const std::string text =
        options.json ? ConfigurationJson(config) : FormatConfigurationFile(config);
    if (options.output.isEmpty()) {
        console.Out(text);
        return ExitOk;
    }
    try {
        ReplaceFileAtomically(PathFromUtf8(options.output.toStdString()), text);
    } catch (const std::exception& error) {
        const std::string message =
            "cannot write " + options.output.toStdString() + ": " + error.what();
        console.Error(message);
        NoteFailure(options, Outcome::BadInput, message);
        return ExitUsage;
    }
    Note(options, [&](DeviceRecord& r) {
        r.file = options.output;
        r.sha256 = FileSha256(options.output);
    });
    return ExitOk;
}

int ReadWholeConfigurationFile(const std::string& path, const Console& console,
                               std::string_view consequence, ParsedConfigurationDump& parsed)
{
    std::string text;
    try {
        text = ReadConfigurationFile(PathFromUtf8(path));
    } catch (const std::exception& error) {
        console.Error("cannot read " + path + ": " + error.what());
        return ExitUsage;
    }
    parsed = ParseConfigurationFile(text);
    if (parsed.readLines == 0) {
        console.Error(NotAConfigurationFileMessage(PathFromUtf8(path)));
        return ExitUsage;
    }
    if (const std::string unread = UnreadLinesMessage(parsed.unreadLines); !unread.empty()) {
        console.Error(unread);
        return ExitUsage;
    }
    // The window would take what its controls show for a missing line; here nothing is guessed.
    // Named as the lines begin in the file, without their comma ("sbaud, soff").
    std::string missing;
    int missingCount = 0;
    for (std::string_view key : ConfigurationKeys) {
        if (key == token::Version || FindConfigurationFileLine(text, key))
            continue;
        if (key.ends_with(','))
            key.remove_suffix(1);
        missing += (missing.empty() ? "" : ", ") + std::string(key);
        ++missingCount;
    }
    if (!missing.empty()) {
        console.Error(path + (missingCount == 1 ? " lacks the line " : " lacks the lines ") +
                      missing + "; " + std::string(consequence));
        return ExitUsage;
    }
    return ExitOk;
}

int RunSet(const Options& options, const Console& console)
{
    const std::string path = options.file.toStdString();
    Note(options, [&](DeviceRecord& r) { r.sha256 = FileSha256(options.file); });
    ParsedConfigurationDump parsed;
    if (const int status = ReadWholeConfigurationFile(path, console, "nothing was sent", parsed);
        status != ExitOk) {
        NoteFailure(options, Outcome::BadInput, "the file " + path + " was refused");
        return status;
    }
    DeviceConfiguration config = StartupConfiguration();
    ApplyConfigurationDump(parsed, config);
    ConsoleReport report(console);
    WarnOfValuesOutsideTheRules(parsed, console);

    Session session;
    if (!session.Open(options, console))
        return ExitDevice;
    session.RestoreFmsMode();
    report.keepErrors = true;
    const ConfigurationCommands commands = BuildConfigurationCommands(config);
    ConfigurationWriteResult result;
    OperationRunner runner(&session.Link(), nullptr);
    StopOnInterrupt stop(runner);
    const OperationResult written = runner.Run("set", Stoppable::Yes, [&] {
        WriteConfiguration(
            session.Link(), commands, report,
            [&](int rate) {
                console.Note("note: the device now talks at " + std::to_string(rate) +
                             " baud: use --baud " + std::to_string(rate) + " next time");
                return false;
            },
            result);
        return result.result;
    });
    Note(options, [&](DeviceRecord& r) { r.SetVersionLine(result.versionLine); });
    if (written.outcome == Outcome::Stopped || written.outcome == Outcome::PortLost) {
        const std::string message = session.FailureText(written);
        console.Error(message);
        NoteFailure(options, written.outcome, message);
        return ExitDevice;
    }
    if (!result.answered) {
        console.Error(result.result.message);
        if (written.outcome == Outcome::PortLost)
            NoteFailure(options, Outcome::PortLost, session.LostMessage().toStdString());
        else
            NoteFailure(options, Outcome::NoAnswer, result.result.message);
        return ExitDevice;
    }
    if (result.rateRefused)
        console.Note("note: the device refused " + std::to_string(result.uartRate) +
                     " baud and still talks at " +
                     std::to_string(session.Link().ComPort1.BaudRate()) + " baud");
    if (result.errorWord != 0) {
        const std::string message = UploadErrorMessage(result.errorWord) +
                                    ": the device refused " +
                                    RefusedCommands(commands, result.errorWord);
        console.Error(message);
        Note(options, [&](DeviceRecord& r) {
            r.outcome = Outcome::Refused;
            r.message = message;
            r.refused.emplace();
            for (const ConfigurationCommand& command : commands.commands)
                if (result.errorWord & command.errorBit)
                    r.refused->push_back(command.text);
        });
        return ExitDevice;
    }
    Note(options, [&](DeviceRecord& r) { r.outcome = Outcome::Done; });
    return ExitOk;
}

}  // namespace tv::cli
