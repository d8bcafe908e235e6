#include "canmon/PlayFile.h"

#include <QFileInfo>

namespace tv {

namespace {

// Work of one call: lines and bytes.
constexpr int LinesPerCall = 2000;
constexpr qint64 BytesPerCall = 256 * 1024;

std::int64_t CountLines(QFile& file)
{
    std::int64_t lines = 0;
    char last = '\n';
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (qint64 i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
        last = buffer[n - 1];
    }
    return lines + (last != '\n');
}

}  // namespace

bool PlayFile::Open(const QString& path, QString& error)
{
    Close();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("It is not a file.");
        return false;
    }
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        error = file_.errorString();
        return false;
    }
    format_ = DetectPlayFormat(file_.peek(64 * 1024).toStdString());
    lineCount_ = CountLines(file_);
    skipped_ = 0;
    return Reopen(error);
}

void PlayFile::Close()
{
    file_.close();
    lineNumber_ = 0;
    atEnd_ = false;
}

bool PlayFile::Reopen(QString& error)
{
    file_.close();
    if (!file_.open(QIODevice::ReadOnly)) {
        error = file_.errorString();
        return false;
    }
    lineNumber_ = 0;
    restarted_ = true;
    return true;
}

bool PlayFile::ReadLine(std::string& line)
{
    line.clear();
    char buffer[MaxLineLength + 2];
    bool tooLong = false;
    for (;;) {
        const qint64 n = file_.readLine(buffer, sizeof buffer);
        if (n < 0) {
            failed_ = !file_.atEnd();
            return false;
        }
        if (n == 0)
            return false;
        const bool complete = buffer[n - 1] == '\n';
        if (!tooLong)
            line.append(buffer, static_cast<std::size_t>(complete ? n - 1 : n));
        if (line.size() > static_cast<std::size_t>(MaxLineLength)) {
            tooLong = true;
            line.assign(32, '\x01');  // no frame in either format, and counted as such
        }
        if (complete || file_.atEnd())
            return true;
    }
}

PlayFile::Next PlayFile::ReadNext()
{
    Next next;
    if (!file_.isOpen()) {
        next.kind = Next::Failed;
        next.error = QStringLiteral("The play file is not open.");
        return next;
    }
    // The end of a pass shows as such before the next one starts, by name: a file that vanished
    // or can no longer be read ends playback.
    if (atEnd_) {
        atEnd_ = false;
        if (!Reopen(next.error)) {
            next.kind = Next::Failed;
            Close();
        }
        return next;
    }
    const qint64 start = file_.pos();
    std::string line;
    for (int lines = 0; lines < LinesPerCall && file_.pos() - start < BytesPerCall; ++lines) {
        failed_ = false;
        if (!ReadLine(line)) {
            if (failed_) {
                next.kind = Next::Failed;
                next.error = file_.errorString();
                Close();
                return next;
            }
            atEnd_ = true;
            return next;
        }
        ++lineNumber_;
        PlayFileLine played = ReadPlayFileLine(format_, line);
        if (played.kind == PlayFileLineKind::Skipped)
            ++skipped_;
        if (played.kind != PlayFileLineKind::Frame)
            continue;
        next.kind = Next::Frame;
        next.frame = std::move(played.frame);
        next.micros = played.micros;
        next.restarted = restarted_;
        restarted_ = false;
        return next;
    }
    return next;
}

}  // namespace tv
