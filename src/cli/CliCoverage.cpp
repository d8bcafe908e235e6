// The command line's FMS coverage of a recording: a capture file or a candump log, timed by its
// own timestamps.
#include <QFile>
#include <QFileInfo>

#include "canmon/FmsCoverage.h"
#include "canmon/PlayLine.h"
#include "canmon/StreamFrame.h"
#include "cli/Cli.h"

namespace tv::cli {

int RunCoverage(const Options& options, const Console& console)
{
    const std::string name = options.file.toStdString();
    const QFileInfo info(options.file);
    QFile file(options.file);
    // The existence and folder checks come before the open, so these two cases get their own
    // wording instead of the system's error text.
    if (!info.exists() || info.isDir() || !file.open(QIODevice::ReadOnly)) {
        console.Error("cannot read " + name + ": " +
                      (!info.exists() ? std::string("no such file")
                       : info.isDir() ? std::string("it is a folder")
                                      : file.errorString().toStdString()));
        return ExitUsage;
    }
    FmsCoverage coverage(ShippedFmsDatabase());
    // Passed to every ReadPlayFileLine call, so what is known of the format carries over from line
    // to line.
    std::optional<PlayFormat> format;
    // A line longer than any frame's is no frame: read in pieces, its rest is skipped.
    constexpr qint64 MaxLine = 4096;
    bool inLongLine = false;
    while (!file.atEnd()) {
        const QByteArray piece = file.readLine(MaxLine);
        // A 10000-byte line arrives as pieces of 4096, 4096 and 1808 bytes. The first two lack a
        // line end and are skipped. The third has one but is skipped as well, because inLongLine
        // still holds the state of the piece before it.
        const bool whole = piece.endsWith('\n') || file.atEnd();
        const bool skip = inLongLine || !whole;
        inLongLine = !whole;
        if (skip)
            continue;
        std::string_view line(piece.constData(), static_cast<std::size_t>(piece.size()));
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        const PlayFileLine read = ReadPlayFileLine(format, line);
        if (read.kind != PlayFileLineKind::Frame)
            continue;
        // Service frames give no CAN frame and are not counted. A frame without a timestamp is
        // counted at time 0.
        if (const std::optional<CanFrame> can = CanFrameOfStream(read.frame))
            coverage.Add(read.micros.value_or(0), *can);
    }
    // A read error can end the loop just as the end of the file does, so it is checked before any
    // result is printed.
    if (file.error() != QFileDevice::NoError) {
        console.Error("cannot read " + name + ": " + file.errorString().toStdString());
        return ExitUsage;
    }
    if (coverage.Frames() == 0) {
        console.Error(name + " holds no CAN frames (neither a capture file nor a candump log)");
        return ExitUsage;
    }
    console.Out(options.csv ? coverage.Csv() : coverage.Report("FMS coverage of " + name));
    return ExitOk;
}

}  // namespace tv::cli
