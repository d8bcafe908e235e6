#pragma once
// The firmware upload through the device's bootloader: probe with "#CFG", reset into the
// bootloader, greet it, pick the image for the device's hardware version out of the update file
// and send it page by page. It owns the bytes, the pauses, the waits and the retries, and tells
// what happens through an UploadReport: the Update page shows it in its log and boxes, a command
// line can print it.
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ops/OperationReport.h"
#include "ops/OperationResult.h"
#include "update/UpdateFile.h"

namespace tv {

class DeviceLink;
class UpdateFileReader;

// The upload reports like every device operation: Log lines of the update log, Progress in
// pages, Ask for the power-cycle question, Message for its boxes.
using UploadMessageKind = ReportKind;
using UploadReport = OperationReport;

enum class UploadOutcome {
    FileMissing,
    FileUnreadable,
    PortClosed,  // the caller offers the port dialog
    VersionUndecodable,
    NoBooting,
    NoGreeting,
    NoGeneration,
    FileRefused,  // the file cannot serve the device's hardware version
    EraseRefused,
    BlockRefused,
    PortLost,
    Stopped,  // the user stopped it before the first erase
    Success,
};

// A device met before: the version line of its "#CFG" answer and the generation its bootloader
// gave. While the probe shows the same line, a file that cannot serve it is refused before the
// reset.
struct KnownDevice {
    std::string versionLine;
    int generation = 0;
    bool operator==(const KnownDevice&) const = default;
};

struct UploadRequest {
    QString path;
    // The user's rate: the probe goes out at it, and it is restored when the bootloader does not
    // answer; 0 keeps the port's rate.
    int userRate = 0;
    // The maker's e-mail address, in the box of a single-image file for newer hardware.
    std::string supportEmail;
    std::optional<KnownDevice> known;
    // Called once the last page is accepted, before the success is reported: the pages sent and
    // how long they took, from the first page's header to the last block's answer.
    std::function<void(std::int64_t pages, std::int64_t elapsedMs)> pagesSent;
};

struct UploadResult {
    UploadOutcome outcome = UploadOutcome::FileMissing;
    // The same as every operation's: its message is the box shown, or the log line that told the
    // failure when no box was shown.
    OperationResult result;
    // The device as this upload met it, when its probe and greeting both answered.
    std::optional<KnownDevice> device;
    // The probe's "ver," line itself, when it came whole: the version line above starts at the
    // first "ver" of the answer, which may stand in an output frame that came before it.
    std::string probedVersion;
};

class UploadSequence {
public:
    UploadSequence(DeviceLink& link, UploadReport& report);

    UploadResult Run(const UploadRequest& request);
    // The checks made before anything is sent (the file, the port): a refusal is reported at
    // once, before any wait begins. Nothing when all is well; the next Run then skips them.
    std::optional<UploadResult> Check(const UploadRequest& request);

    // A bigger file is no update file; reading it whole would only eat the memory.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // The bytes of a plain file of at most MaxFileSize bytes, or nothing and why: a pipe or a
    // device (which may never end, or block the open) is refused before it is opened.
    static std::optional<std::string> ReadUpdateFile(const QString& path, QString& reason);

private:
    UploadOutcome Checks(const UploadRequest& request);
    UploadOutcome Steps(const UploadRequest& request, UploadResult& result);
    UploadResult Finished(UploadResult result) const;
    bool ReadFile(const QString& path);
    bool ResetIntoBootloader(int userRate);
    UploadOutcome SelectImage(UpdateFileReader& reader, int generation,
                              const std::string& supportEmail);
    UploadOutcome SendPages(UpdateFileReader& reader, const UploadRequest& request);
    bool ErasePage(const std::string& header);
    bool SendBlock(const std::string& block);
    // The first non-empty read within the answer's ticks, or nothing.
    std::string ReadAnswer();
    void Refuse(UpdateFileStatus status);
    // Logs the line as the failure's words, when no box has said it.
    void Fail(std::string_view line);
    void Box(std::string_view text, ReportKind kind);

    DeviceLink& link_;
    UploadReport& report_;
    std::string file_;
    std::string told_;  // the box shown, else the last error logged
    ReportKind toldKind_ = ReportKind::Error;
    bool boxShown_ = false;
    int userRate_ = 0;
    bool rateSwitched_ = false;
    bool checked_ = false;
};

}  // namespace tv
