#pragma once
// The "Update" page: choose an update file, upload it through the device's bootloader, and follow
// it in the update log and the progress bar. The upload itself is UploadSequence; the page shows
// what it reports.
#include <QElapsedTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "update/UploadSequence.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tv {

struct ProgramContext;
class OnlineChecks;
class TForm7;

inline constexpr const char* UpdateLogFirstLine = "STARILE DE UPDATE !!!";

class UpdatePage : public QWidget, public UploadReport {
    Q_OBJECT
public:
    explicit UpdatePage(ProgramContext& context, QWidget* parent = nullptr);

    QLineEdit* LabeledEdit4;
    QPushButton* BitBtn1;  // &Load update file
    QPushButton* BitBtn2;  // &Upload
    QProgressBar* progress_download;
    QLabel* ProgressText;  // "page n of m" and the time left
    QPlainTextEdit* Memo1;
    QPushButton* SaveLog;
    QPushButton* BitBtn3;  // Download Firmware
    QPushButton* BitBtn4;  // Manuals and Support

    // The maker's e-mail address for the single-image box (a build setting).
    void SetSupportEmail(const QString& address) { supportEmail_ = address.toStdString(); }

    void BitBtn1Click();
    void BitBtn2Click();
    // The Upload button lost the input focus: the port goes back to the user's port and rate.
    void BitBtn2Exit();
    void SaveLogClick();

    // The online part of the page: the server check, the firmware list window and the portal.
    void AttachOnline(OnlineChecks* checks, TForm7* form7);
    void BitBtn3Click();
    void BitBtn4Click();

    // Appends a time-stamped line to the update log.
    void AppendLog(const QString& message);
    // Entering the page: an empty log, and the bar and its text at nothing.
    void ClearLogAndProgress();
    // The layout of the file at `path` in the log (on choosing it). A file that serves no
    // hardware version is refused there, and Upload is not offered for it. The last upload's
    // progress is cleared, whether the file serves or not.
    void ShowFileSummary(const QString& path);

    // UploadReport
    void Log(std::string_view message) override;
    void Progress(std::int64_t page, std::int64_t pages) override;
    bool Ask(std::string_view question) override;
    void Message(std::string_view text, UploadMessageKind kind) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OfferUpload(bool offered);

    ProgramContext& context_;
    std::string supportEmail_;
    std::optional<KnownDevice> knownDevice_;
    QElapsedTimer firstPage_;
    std::int64_t page_ = 0;  // the page being sent, 0 before the first
    OnlineChecks* online_ = nullptr;
    TForm7* form7_ = nullptr;
    bool checkingServer_ = false;
};

}  // namespace tv
