#pragma once
// The "CAN bus input" page: LOG mode on the device, the live list of CAN identifiers, the frame
// counters, the bus report popup, capture to a file, playback of a file and the send group.
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "canmon/CanDisplayList.h"
#include "canmon/CanStreamDecoder.h"
#include "canmon/FrameRate.h"
#include "canmon/PlayFile.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tv {

class CanCoverage;
struct ProgramContext;
class SignalsPanel;
class TForm5;

class CanBusPage : public QWidget, private CanStreamView {
    Q_OBJECT
public:
    explicit CanBusPage(ProgramContext& context, QWidget* parent = nullptr);
    ~CanBusPage() override;

    QListWidget* ListBox1;
    QTabWidget* CanViews;    // ListBox1 and, beside it, the signals by name
    SignalsPanel* Signals;
    QPushButton* start_LOG_mode;  // "CONNECT" / "DISCONNECT": the connection state
    QPushButton* Button10;        // "Clear"
    QLineEdit* LabeledEdit8;      // "Frames Count"
    QLineEdit* BadFramesCount;    // "Bad frames"
    QLineEdit* FrameRate;         // "Frames/s"
    QCheckBox* CheckBox_can_file;  // "Capture in file"
    QLineEdit* Edit23;             // the capture file
    QPushButton* ExportCandump;    // a capture file saved as a candump log
    // A larger capture is exported behind a progress bar with Cancel.
    static constexpr qint64 CandumpExportProgressBytes = 1 << 20;
    QCheckBox* CheckBox36;         // "Play by file"
    QLineEdit* Edit24;             // the play file, read-only: the file shown is the file played
    QCheckBox* RecordedTiming;     // pace playback by the file's timestamps
    QPushButton* Button11;         // "START PLAY"
    QLabel* PlayProgress;          // "line n of m"
    QGroupBox* GroupBox6;          // "Send CAN frame"
    QRadioButton* RadioButton_11bits;
    QRadioButton* RadioButton_29bits;
    QLineEdit* Edit21;  // "ID CAN"
    QLineEdit* Edit22;  // "Length"
    std::array<QLineEdit*, 8> Edit_digit{};
    QPushButton* Button_send_can;
    CanCoverage* Coverage;  // the FMS coverage of the connection, and its button

    QTimer Show_can_msg;     // 50 ms, one shot: evaluates a service frame
    QTimer Timer_timeout5s;  // 5 s, one shot: no bus report after connecting
    QTimer Timer_can_send;   // 5 ms: playback

    CanStreamDecoder& Decoder() { return decoder_; }
    PlayFile& Player() { return playFile_; }
    // Playback stops when the port has taken nothing of a played frame for this long.
    int PlayStallMs = 5000;

    // What the list shows after the next refresh.
    CanDisplayList CanDisplayLines;
    // Capture lines not yet written to the capture file.
    std::vector<std::string> CaptureLines;
    // The capture file; empty while none is chosen.
    QString CaptureFileName;
    // The play file; empty while none is chosen.
    QString PlayFileName;
    // Lines kept after a failed capture write wait for the next capture file, at most this many.
    static constexpr std::size_t MaxKeptCaptureLines = 200000;
    // The data text of the last service frame, for Show_can_msg.
    std::string PendingServicePayload;

    void start_LOG_modeClick();
    void Button10Click();
    void ListBox1DblClick();
    void Show_can_msgTimer();
    void Timer_timeout5sTimer();
    void CheckBox_can_fileChange(bool checked);
    void CheckBox36Change(bool checked);
    void Button11Click();
    void Timer_can_sendTimer();
    void ExportCandumpClick();
    void Edit21EditingDone();
    void Edit22EditingDone();
    void Button_send_canClick();

    // The list and the display lines hold the header alone, which is selected.
    void ResetList();
    // The list box and the counters show what the decoder has found (refresh and playback ticks).
    void RefreshList();
    // The port closed under LOG mode (port dialog, lamp, adapter pulled out): everything
    // DISCONNECT does on this side. Nothing when not connected.
    void PortClosed();
    // The program closes: decoding stops and queued capture lines are written.
    void ProgramClosing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QLayout* BuildCaptureRows();
    QGroupBox* BuildSendGroup();
    // Playback stops; what is still queued for the port is dropped.
    // Tells the lines skipped as no frame, unless `tellSkipped` is false or the port was lost.
    void StopPlayback(bool tellSkipped = true);
    void ShowPlayProgress();
    QString NoFrameMessage() const;
    void Connect();
    void Disconnect();
    // The local half of DISCONNECT up to the device's exchange.
    void StopLogMode();
    // The page's controls back to their not-connected state.
    void ShowDisconnected();
    // Writes the queued capture lines when capturing to a file, and empties the queue.
    void FlushCaptureLines();
    TForm5* Popup() const;

    // CanStreamView
    void ShowFrame(const StreamFrameTexts& frame) override;
    void RefreshTick() override;

    ProgramContext& context_;
    CanStreamDecoder decoder_;
    FrameRateMeter rate_;
    QElapsedTimer clock_;
    LocalDateTime frameTime_;  // the local time of the millisecond timeTakenAtMs_
    qint64 timeTakenAtMs_ = -1;
    std::vector<std::string> shownLines_;  // what ListBox1 holds, to change only changed rows
    bool captureFailed_ = false;  // the last capture write failed: lines are kept
    // Why the ID CAN / Length field holds a value the field rule put there (empty: the user's).
    std::string identifierReplaced_;
    std::string lengthReplaced_;
    // The bus report's text while it says the device listens read-only; SEND refuses with it.
    std::string readOnlyReport_;
    PlayFile playFile_;
    std::optional<PlayFile::Next> playPending_;  // read, not yet written
    QElapsedTimer playClock_;
    std::optional<std::int64_t> playBaseMicros_;  // recorded timing: the file's time at ...
    qint64 playBaseElapsedUs_ = 0;                // ... this moment of playClock_
    QElapsedTimer playStall_;  // since the port last took a byte of a played frame
    qint64 playUnsent_ = 0;    // what it still held then
};

}  // namespace tv
