#include "canmon/PlayFile.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace tv {

namespace {

// Work of one call: lines and bytes.
constexpr int LinesPerCall = 2000;
constexpr qint64 BytesPerCall = 256 * 1024;
// Looked at for the first frame when the file is chosen; a file with more text than this above
// its frames shows its format while it plays.
constexpr qint64 FormatScanBytes = 1024 * 1024;
constexpr std::size_t CountChunk = 256 * 1024;

}  // namespace

PlayFile::PlayFile(QObject* parent) : QObject(parent) {}

PlayFile::~PlayFile()
{
    // Destroying a std::thread that is still joinable ends the program, and the counter uses this
    // object's members.
    StopCounting();
}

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
    skipped_ = 0;
    skippedService_ = 0;
    serviceFramesOfFile_ = 0;
    linesSeen_ = 0;
    qint64 budget = FormatScanBytes;
    std::string line;
    for (;;) {
        const LineRead read = ReadLine(line, budget);
        if (read == LineRead::Line) {
            // The first frame decides the format; a file of service frames alone plays nothing.
            if (ReadPlayFileLine(format_, line).kind == PlayFileLineKind::Frame)
                break;
            continue;
        }
        if (read == LineRead::Failed) {
            error = file_.errorString();
            file_.close();
            return false;
        }
        noFrame_ = read == LineRead::End;
        break;
    }
    if (!Reopen(error))
        return false;
    StartCounting(path);
    return true;
}

void PlayFile::Close()
{
    StopCounting();
    // A finished count may still be queued as an event after the join; the new number makes it
    // void.
    ++generation_;
    file_.close();
    format_.reset();
    noFrame_ = false;
    lineNumber_ = 0;
    lineCount_.reset();
    atEnd_ = false;
    partial_.clear();
    overlong_ = false;
}

bool PlayFile::Reopen(QString& error)
{
    file_.close();
    partial_.clear();
    overlong_ = false;
    if (!file_.open(QIODevice::ReadOnly)) {
        error = file_.errorString();
        return false;
    }
    lineNumber_ = 0;
    restarted_ = true;
    passHadFrame_ = false;
    return true;
}

PlayFile::LineRead PlayFile::ReadLine(std::string& line, qint64& budget)
{
    // Room for the longest line, its '\n' and the '\0' that readLine appends.
    char buffer[MaxLineLength + 2];
    bool complete = false;
    while (!complete) {
        if (budget <= 0)
            return LineRead::Pending;
        const qint64 n = file_.readLine(buffer, sizeof buffer);
        // readLine also gives -1 at the end of the file, so atEnd() has to tell that from an
        // error.
        if (n < 0 && !file_.atEnd())
            return LineRead::Failed;
        if (n <= 0) {
            // A last line without its line end is a line too.
            if (partial_.empty() && !overlong_)
                return LineRead::End;
            break;
        }
        budget -= n;
        complete = buffer[n - 1] == '\n';
        // The rest of an overlong line is still read up to its '\n', or it would pass for a line
        // of its own.
        if (overlong_)
            continue;
        partial_.append(buffer, static_cast<std::size_t>(complete ? n - 1 : n));
        if (partial_.size() > static_cast<std::size_t>(MaxLineLength)) {
            overlong_ = true;
            partial_.clear();
        }
    }
    line = overlong_ ? std::string(32, '\x01') : std::move(partial_);  // no frame in either format
    partial_.clear();
    overlong_ = false;
    return LineRead::Line;
}

PlayFile::Next PlayFile::ReadNext()
{
    Next next;
    if (!file_.isOpen()) {
        next.kind = Next::Failed;
        next.error = QStringLiteral("The play file is not open.");
        return next;
    }
    // At the end of a pass the next one starts by name, within the same call, so that the file's
    // first frame follows its last one on the next tick; a file that vanished or can no longer be
    // read ends playback. One new pass a call at most: a file that has lost its frames meanwhile
    // must not hold the caller.
    bool reopened = false;
    const auto startPass = [&] {
        atEnd_ = false;
        reopened = true;
        const bool played = passHadFrame_;
        if (!Reopen(next.error)) {
            next.kind = Next::Failed;
            Close();
            return false;
        }
        if (!played) {
            noFrame_ = true;
            next.kind = Next::NoFrame;
            return false;
        }
        return true;
    };
    if (atEnd_ && !startPass())
        return next;
    qint64 budget = BytesPerCall;
    std::string line;
    for (int lines = 0; lines < LinesPerCall; ++lines) {
        const LineRead read = ReadLine(line, budget);
        if (read == LineRead::Failed) {
            next.kind = Next::Failed;
            next.error = file_.errorString();
            Close();
            return next;
        }
        if (read == LineRead::End) {
            if (reopened) {
                atEnd_ = true;
                return next;
            }
            if (!startPass())
                return next;
            continue;
        }
        if (read != LineRead::Line)
            return next;
        ++lineNumber_;
        const bool firstTime = lineNumber_ > linesSeen_;
        linesSeen_ = std::max(linesSeen_, lineNumber_);
        PlayFileLine played = ReadPlayFileLine(format_, line);
        if (played.kind == PlayFileLineKind::Skipped && firstTime)
            ++skipped_;
        if (played.kind == PlayFileLineKind::Service && firstTime) {
            ++skippedService_;
            ++serviceFramesOfFile_;
        }
        if (played.kind != PlayFileLineKind::Frame)
            continue;
        passHadFrame_ = true;
        next.kind = Next::Frame;
        next.frame = std::move(played.frame);
        next.micros = played.micros;
        next.restarted = restarted_;
        restarted_ = false;
        return next;
    }
    return next;
}

void PlayFile::HoldCounting(bool held)
{
    {
        const std::lock_guard lock(counterMutex_);
        counterHeld_ = held;
    }
    counterWake_.notify_all();
}

void PlayFile::StartCounting(const QString& path)
{
    // The previous thread must be joined by now, which Open ensures through Close: assigning to a
    // joinable std::thread ends the program.
    counterStop_ = false;
    counter_ = std::thread(&PlayFile::CountLines, this, path, generation_);
}

void PlayFile::StopCounting()
{
    if (!counter_.joinable())
        return;
    {
        const std::lock_guard lock(counterMutex_);
        // The flag is atomic for the read loop, which tests it without the lock. The lock is
        // needed all the same: without it the change could fall between the waiting thread's test
        // and its sleep, and the wake-up would be lost.
        counterStop_ = true;
    }
    counterWake_.notify_all();
    counter_.join();
}

// On the counting thread: touches nothing of the object but the counter's own state, and hands
// the count to the object's thread.
void PlayFile::CountLines(QString path, std::uint64_t generation)
{
    {
        std::unique_lock lock(counterMutex_);
        counterWake_.wait(lock, [this] { return !counterHeld_ || counterStop_; });
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;  // the count stays unknown; playback tells what is wrong with the file
    std::vector<char> buffer(CountChunk);
    std::int64_t lines = 0;
    char last = '\n';
    while (!counterStop_) {
        const qint64 n = file.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0)
            return;
        if (n == 0)
            break;
        lines += std::count(buffer.data(), buffer.data() + n, '\n');
        last = buffer[static_cast<std::size_t>(n - 1)];
    }
    if (counterStop_)
        return;
    // Adds a last line without a line end: "a\nb" has one '\n' but two lines. An empty file leaves
    // last at '\n' and counts 0.
    lines += last != '\n';
    QMetaObject::invokeMethod(
        this,
        [this, generation, lines] {
            if (generation != generation_ || !file_.isOpen())
                return;
            lineCount_ = lines;
            Q_EMIT LineCountKnown();
        },
        Qt::QueuedConnection);
}

}  // namespace tv
