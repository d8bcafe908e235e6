// The command line's verify: the device's configuration against a configuration file.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/Cli.h"
#include "cli/CliReport.h"
#include "cli/CliReportLine.h"
#include "config/ConfigurationCompare.h"
#include "config/ConfigurationDump.h"
#include "config/SettingsPageModel.h"
#include "link/DeviceLink.h"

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

std::string DifferencesJson(const QString& file,
                            const std::vector<ConfigurationDifference>& differences)
{
    QJsonArray list;
    for (const ConfigurationDifference& d : differences)
        list.append(QJsonObject{
            {"setting", Q(d.setting)}, {"device", Bytes(d.device)}, {"file", Bytes(d.file)}});
    const QJsonObject object{
        {"file", file}, {"equal", differences.empty()}, {"differences", list}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

// SETTING: device "VALUE", file "VALUE"
std::string DifferenceLine(const ConfigurationDifference& d)
{
    return d.setting + ": device \"" + OneLine(d.device) + "\", file \"" + OneLine(d.file) + "\"\n";
}

}  // namespace

int RunVerify(const Options& options, const Console& console)
{
    const std::string path = options.file.toStdString();
    Note(options, [&](DeviceRecord& r) { r.sha256 = FileSha256(options.file); });
    ParsedConfigurationDump file;
    if (const int status =
            ReadWholeConfigurationFile(path, console, "nothing was compared", file);
        status != ExitOk) {
        NoteFailure(options, Outcome::BadInput, "the file " + path + " was refused");
        return status;
    }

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
    // The device's values as "Get config" puts them on the page; a line that could not be read
    // would compare a value the device does not hold.
    const ParsedConfigurationDump parsed = ParseConfigurationDump(dump);
    if (const std::string error = UnreadDumpError(parsed, "compared"); !error.empty()) {
        console.Error(error);
        NoteFailure(options, Outcome::NoAnswer, error);
        return ExitDevice;
    }
    DeviceConfiguration device = StartupConfiguration();
    ApplyConfigurationDump(parsed, device);
    WarnOfValuesOutsideTheRules(parsed, console);

    const std::vector<ConfigurationDifference> differences = CompareConfigurations(device, file);
    Note(options, [&](DeviceRecord& r) {
        r.SetVersionLine(parsed.version.value_or(""));
        r.outcome = Outcome::Done;
        r.differences = differences;
    });
    // With several ports the summary line says why this one failed.
    if (console.record && !differences.empty())
        console.record->lastError =
            std::to_string(differences.size()) +
            (differences.size() == 1 ? " setting differs from " : " settings differ from ") + path;
    if (options.json) {
        console.Out(DifferencesJson(options.file, differences));
    } else if (differences.empty()) {
        console.Out("matches " + path + "\n");
    } else {
        std::string lines;
        for (const ConfigurationDifference& d : differences)
            lines += DifferenceLine(d);
        console.Out(lines);
    }
    return differences.empty() ? ExitOk : ExitDevice;
}

}  // namespace tv::cli
