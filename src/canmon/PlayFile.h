#pragma once
// The play file of the CAN page, read one frame at a time and repeated from its start: a capture
// file or a candump log, told apart by its frames.
#include <QFile>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "canmon/PlayLine.h"

namespace tv {

class PlayFile : public QObject {
    Q_OBJECT
public:
    explicit PlayFile(QObject* parent = nullptr);
    ~PlayFile() override;

    // Opens `path` from its start and looks for its first frame, reading a bounded amount; the
    // lines are counted on a thread of their own (LineCountKnown). False with the system's reason
    // in `error` for a file that cannot be opened or that is no regular file.
    bool Open(const QString& path, QString& error);
    // Also stops a count that is still running.
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    QString FileName() const { return file_.fileName(); }
    // Nullopt until a line has shown it.
    std::optional<PlayFormat> Format() const { return format_; }
    // Known to hold no frame to play in either format: the whole file was read without finding
    // one (service frames are not played).
    bool HasNoFrame() const { return noFrame_; }

    struct Next {
        enum Kind {
            Frame,    // `frame` and `micros` are set
            Later,    // this call's share of work is done without a frame: ask again
            Failed,   // the file cannot be read or reopened: `error` says why; the file is closed
            NoFrame,  // a whole pass found no frame in either format (HasNoFrame)
        } kind = Later;
        std::string frame;
        std::optional<std::int64_t> micros;
        bool restarted = false;  // the frame is the first of a new pass through the file
        QString error;
    };
    // The next frame, repeating the file from its start (opened anew by name) at its end: the
    // call that meets the end gives the first frame of the next pass. Reads at most a bounded
    // amount per call, so that a file without frames, or with one endless line, never holds the
    // caller.
    Next ReadNext();

    // Lines read in this pass; the file's lines, nullopt until they are counted.
    std::int64_t LineNumber() const { return lineNumber_; }
    std::optional<std::int64_t> LineCount() const { return lineCount_; }
    // Lines that were no frame, and service frames (the device's own, not sent back to it), each
    // counted once since Open however often it is played.
    std::int64_t Skipped() const { return skipped_; }
    std::int64_t SkippedServiceFrames() const { return skippedService_; }
    void ResetSkipped() { skipped_ = skippedService_ = 0; }
    // The service frames met so far in the file, kept until another file is opened.
    std::int64_t ServiceFramesOfFile() const { return serviceFramesOfFile_; }

    // While held, the count of the lines waits before it starts (tests: what shows before the
    // count is known). Closing still ends it at once.
    void HoldCounting(bool held);

    // Longer lines are no frame of either format; their rest is dropped unread.
    static constexpr int MaxLineLength = 512;

Q_SIGNALS:
    // LineCount() has become known for the file open now.
    void LineCountKnown();

private:
    enum class LineRead { Line, End, Failed, Pending };
    bool Reopen(QString& error);
    // One line into `line`, reading at most about `budget` bytes (taken off it); a line cut off by
    // the budget is continued by the next call.
    LineRead ReadLine(std::string& line, qint64& budget);
    void StartCounting(const QString& path);
    void StopCounting();
    void CountLines(QString path, std::uint64_t generation);

    QFile file_;
    std::optional<PlayFormat> format_;
    bool noFrame_ = false;
    std::int64_t lineNumber_ = 0;
    std::int64_t linesSeen_ = 0;  // the furthest line read since Open: skipped lines are behind it
    std::optional<std::int64_t> lineCount_;
    std::int64_t skipped_ = 0;
    std::int64_t skippedService_ = 0;
    std::int64_t serviceFramesOfFile_ = 0;
    bool restarted_ = false;
    bool passHadFrame_ = false;  // this pass has given a frame to play
    bool atEnd_ = false;     // the pass is over; the next call starts another
    std::string partial_;    // a line not yet read to its end
    bool overlong_ = false;  // ... that is longer than MaxLineLength

    std::uint64_t generation_ = 0;  // which Open a finished count belongs to
    std::thread counter_;
    std::mutex counterMutex_;
    std::condition_variable counterWake_;
    bool counterHeld_ = false;
    std::atomic<bool> counterStop_{false};
};

}  // namespace tv
