#pragma once
// The play file of the CAN page, read one frame at a time and repeated from its start: a capture
// file or a candump log, told apart by its content.
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "canmon/PlayLine.h"

namespace tv {

class PlayFile {
public:
    // Opens `path` from its start and counts its lines. False with the system's reason in
    // `error` for a file that cannot be opened or that is no regular file.
    bool Open(const QString& path, QString& error);
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    QString FileName() const { return file_.fileName(); }
    PlayFormat Format() const { return format_; }

    struct Next {
        enum Kind {
            Frame,   // `frame` and `micros` are set
            Later,   // this call's share of work is done without a frame: ask again
            Failed,  // the file cannot be read or reopened: `error` says why; the file is closed
        } kind = Later;
        std::string frame;
        std::optional<std::int64_t> micros;
        bool restarted = false;  // the frame is the first of a new pass through the file
        QString error;
    };
    // The next frame, repeating the file from its start (opened anew by name) at its end. Reads at
    // most a bounded amount per call, so that a file without frames, or with one endless line,
    // never holds the caller.
    Next ReadNext();

    // Lines read in this pass, the file's lines, and lines that were not frames since Open.
    std::int64_t LineNumber() const { return lineNumber_; }
    std::int64_t LineCount() const { return lineCount_; }
    std::int64_t Skipped() const { return skipped_; }
    void ResetSkipped() { skipped_ = 0; }

    // Longer lines are no frame of either format; their rest is dropped unread.
    static constexpr int MaxLineLength = 512;

private:
    bool Reopen(QString& error);
    // One line into `line_` (false at the end of the file); false with `failed_` on an error.
    bool ReadLine(std::string& line);

    QFile file_;
    PlayFormat format_ = PlayFormat::Capture;
    std::int64_t lineNumber_ = 0;
    std::int64_t lineCount_ = 0;
    std::int64_t skipped_ = 0;
    bool restarted_ = false;
    bool failed_ = false;
    bool atEnd_ = false;  // the pass is over; the next call starts another
};

}  // namespace tv
