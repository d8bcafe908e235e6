#pragma once
// --report FILE: one JSON line per device and operation, appended to a file that a quality system
// reads while other runs (other processes, other ports of this one) append to it too. A line is
// built whole in memory and goes out in one append, so a reader never meets half of one.
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "config/ConfigurationCompare.h"
#include "ops/OperationResult.h"

namespace tv::cli {

// What one command learned about its device, filled in as it goes.
struct DeviceRecord {
    std::string operation;  // "get", "set", "verify", "upload", "detect"
    QString port;           // empty: none known (a search that found nothing)
    // The device's version text (its "ver," line without the key) and hardware generation, as far
    // as the operation met them.
    std::optional<std::string> version;
    std::optional<int> generation;
    QString file;                       // the file read or written; empty: none
    std::optional<std::string> sha256;  // of that file's bytes, lower-case hexadecimal
    std::optional<Outcome> outcome;     // unset: decided from the exit status
    std::string message;                // why it failed, on one line; empty on success
    // verify: what differs (empty when the device matches); set: the commands the device refused.
    std::optional<std::vector<ConfigurationDifference>> differences;
    std::optional<std::vector<std::string>> refused;

    // The version from a "ver," line; an empty line teaches nothing.
    void SetVersionLine(std::string_view line);
};

// The outcome's word in a report: "done", "refused", "no answer", "port lost", "stopped",
// "bad input", "busy".
std::string_view RecordOutcomeName(Outcome outcome);

// The JSON object on one line, ended by "\n", with the time given as ISO 8601 in UTC
// ("2026-12-16T11:00:00.000Z"). Keys: time, port, version, generation, operation, file, sha256,
// outcome, message, and differences (verify) or refused (set); unknown values are null.
std::string FormatRecordLine(const DeviceRecord& record, const QString& utcTime);
// The time now, in that form.
QString RecordTimeNow();

// SHA-256 of the file's bytes, or nothing when it cannot be read.
std::optional<std::string> FileSha256(const QString& path);

// Opens the report for appending, creating it, and closes it again: a file that cannot take a
// line is found before any device is touched. Throws std::runtime_error naming the file and why.
void CheckRecordFile(const QString& path);
// Appends the line in one write to the end of the file, whatever else appends to it meanwhile;
// safe to call from several threads at once. Throws std::runtime_error naming the file and why.
void AppendRecordLine(const QString& path, std::string_view line);

// Lets a command note what it learned, when its run keeps a report.
template <typename F>
void Note(const Options& options, F note)
{
    if (options.record)
        note(*options.record);
}
// A failure for the report: its outcome and the words the error line printed.
inline void NoteFailure(const Options& options, Outcome outcome, std::string_view message)
{
    Note(options, [&](DeviceRecord& r) {
        r.outcome = outcome;
        r.message = std::string(message);
    });
}

}  // namespace tv::cli
