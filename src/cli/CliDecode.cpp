// The command line's decoding: a capture file or a candump log, or the live LOG-mode traffic,
// written as signals by name.
// The signal database's headers come before any of Qt's, whose `signals` keyword would spoil
// them; this file is built without the precompiled Qt headers for that reason.
#include "canmon/CanSignals.h"
#include "canmon/Dbc.h"
#include "canmon/DbcFile.h"
#include "canmon/DecodeLines.h"
#include "canmon/PlayLine.h"
#include "canmon/SignalDatabase.h"
#include "canmon/StreamFrame.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "app/SettingsFile.h"
#include "canmon/CaptureTime.h"
#include "cli/Cli.h"

namespace tv::cli {

namespace {

// The built-in database and the --dbc files; null after printing why one does not read.
std::shared_ptr<const SignalDatabase> LoadDatabases(const Options& options, const Console& console)
{
    auto database = std::make_shared<SignalDatabase>();
    // The built-in database goes in first because a later one overrides: a --dbc file can then
    // redefine a built-in message, and the last file named wins.
    DbcResult builtIn = ReadDbc(BuiltInFmsDbc());
    database->Add(std::move(builtIn.messages));
    for (const QString& name : options.dbcFiles) {
        DbcFile file = ReadDbcFile(PathFromUtf8(name.toStdString()));
        if (!file.ok) {
            console.Error("cannot read the signal database " + name.toStdString() + ": " +
                          file.problem);
            return nullptr;
        }
        database->Add(std::move(file.messages));
    }
    return database;
}

// Adds the frame's line to `out`.
void AppendDecodedLine(std::string& out, const SignalDatabase& database, bool json,
                       std::int64_t unixMicros, const CanFrame& frame, DecodedMessage& decoded)
{
    database.Decode(frame.id, frame.extended, frame.Data(), decoded);
    if (json)
        out += DecodedFrameJson(unixMicros, frame, decoded);
    else
        AppendDecodedFrameText(out, unixMicros, frame, decoded);
    out += '\n';
}

// The next line of `file` into `line` (its end included when it has one), in a buffer reused
// from line to line; false at the end. QIODevice::readLine() without a size would allocate a
// buffer of its own for every line.
bool NextLine(QFile& file, std::string& line)
{
    line.clear();
    char chunk[4096];
    while (true) {
        const qint64 read = file.readLine(chunk, sizeof chunk);
        if (read <= 0)
            return !line.empty();
        line.append(chunk, static_cast<std::size_t>(read));
        if (chunk[read - 1] == '\n')
            return true;
    }
}

}  // namespace

LiveLines LiveDecodedLines(const Options& options, const Console& console)
{
    std::shared_ptr<const SignalDatabase> database = LoadDatabases(options, console);
    if (!database)
        return {};
    auto decoded = std::make_shared<DecodedMessage>();
    return [database, decoded, json = options.json](const StreamFrameTexts& texts) -> std::string {
        const std::optional<CanFrame> frame = CanFrameOfTexts(texts);
        if (!frame)
            return {};
        std::string line;
        AppendDecodedLine(line, *database, json, QDateTime::currentMSecsSinceEpoch() * 1000,
                          *frame, *decoded);
        return line;
    };
}

int RunDecode(const Options& options, const Console& console)
{
    const std::shared_ptr<const SignalDatabase> database = LoadDatabases(options, console);
    if (!database)
        return ExitUsage;
    QFile file(options.file);
    if (QFileInfo(options.file).isDir() || !file.open(QIODevice::ReadOnly)) {
        console.Error("cannot read " + options.file.toStdString() + ": " +
                      (QFileInfo::exists(options.file) ? file.errorString().toStdString()
                                                       : std::string("no such file")));
        return ExitUsage;
    }
    std::optional<PlayFormat> format;
    std::optional<std::int64_t> utcOffset;  // a capture file's, at its first frame
    DecodedMessage decoded;
    std::string out;
    std::int64_t frames = 0, skipped = 0;
    std::string text;
    while (NextLine(file, text)) {
        std::string_view line = text;
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        const PlayFileLine read = ReadPlayFileLine(format, line);
        if (read.kind == PlayFileLineKind::Skipped)
            ++skipped;
        if (read.kind != PlayFileLineKind::Frame)
            continue;
        const std::optional<CanFrame> frame = CanFrameOfStream(read.frame);
        if (!frame)
            continue;  // a service frame: the device's own, no CAN frame
        std::int64_t micros = read.micros.value_or(0);
        if (format == PlayFormat::Capture) {
            if (!utcOffset)
                utcOffset = CaptureUtcOffsetSeconds(line);
            micros = CaptureMicrosToUnix(micros, *utcOffset);
        }
        AppendDecodedLine(out, *database, options.json, micros, *frame, decoded);
        ++frames;
        if (out.size() >= (1 << 16)) {
            console.Out(out);
            out.clear();
        }
    }
    console.Out(out);
    if (file.error() != QFileDevice::NoError) {
        console.Error("cannot read " + options.file.toStdString() + ": " +
                      file.errorString().toStdString());
        return ExitUsage;
    }
    if (!format && skipped > 0) {
        console.Error(options.file.toStdString() + " is neither a capture file nor a candump log");
        return ExitUsage;
    }
    if (skipped > 0)
        console.Note(std::to_string(skipped) + " lines are no frames and were left out");
    return ExitOk;
}

}  // namespace tv::cli
