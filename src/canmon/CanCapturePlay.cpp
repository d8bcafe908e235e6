// The page's capture file, play file, playback tick and candump export.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/RememberedFolder.h"
#include "app/SettingsFile.h"
#include "canmon/CanBusPage.h"
#include "canmon/PageButton.h"
#include "link/DeviceLink.h"

namespace tv {

namespace {

const QString LogFilter = QStringLiteral("Orvex log file (*.log)");

// The toggled signal is held back while the box changes, so the change handlers do not run for a
// tick the page itself takes away.
void Uncheck(QCheckBox* box)
{
    const QSignalBlocker quiet(box);
    box->setChecked(false);
}

QFont BoxFont(QFont font)
{
    font.setPixelSize(16);
    return font;
}

}  // namespace

// Creates the widgets of the capture and play rows as children of the page and returns their grid
// without a parent; the caller has to place it in a layout.
QLayout* CanBusPage::BuildCaptureRows()
{
    // The path fields are read-only because the path is set by the file dialogs alone; "..."
    // stands there until a file is chosen.
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(QStringLiteral("..."), this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setMinimumWidth(260);
        return e;
    };
    CheckBox_can_file = new QCheckBox(QStringLiteral("Capture in file"), this);
    CheckBox_can_file->setObjectName(QStringLiteral("CheckBox_can_file"));
    CheckBox_can_file->setFont(BoxFont(CheckBox_can_file->font()));
    connect(CheckBox_can_file, &QCheckBox::toggled, this, &CanBusPage::CheckBox_can_fileChange);
    Edit23 = edit("Edit23");
    ExportCandump = AddButton(this, "ExportCandump", QStringLiteral("Export candump log..."),
                              this, &CanBusPage::ExportCandumpClick);

    CheckBox36 = new QCheckBox(QStringLiteral("Play by file"), this);
    CheckBox36->setObjectName(QStringLiteral("CheckBox36"));
    CheckBox36->setFont(BoxFont(CheckBox36->font()));
    connect(CheckBox36, &QCheckBox::toggled, this, &CanBusPage::CheckBox36Change);
    Edit24 = edit("Edit24");
    RecordedTiming = new QCheckBox(QStringLiteral("Recorded timing"), this);
    RecordedTiming->setObjectName(QStringLiteral("RecordedTiming"));
    RecordedTiming->setToolTip(
        QStringLiteral("Play the frames as far apart as they were recorded, not as fast as the "
                       "line allows"));
    Button11 = AddButton(this, "Button11", QStringLiteral("START PLAY"), this,
                         &CanBusPage::Button11Click);
    QFont bold = Button11->font();
    bold.setBold(true);
    Button11->setFont(bold);
    // The minimum width is measured with the other caption and in the bold font, so this has to
    // follow setFont. The caption is then set back to the idle one.
    Button11->setText(QStringLiteral("STOP PLAY"));
    Button11->setMinimumWidth(Button11->sizeHint().width());
    Button11->setText(QStringLiteral("START PLAY"));
    // The line count can arrive while no playback runs, when no tick would refresh the label.
    connect(&playFile_, &PlayFile::LineCountKnown, this, &CanBusPage::ShowPlayProgress);
    PlayProgress = new QLabel(this);
    PlayProgress->setObjectName(QStringLiteral("PlayProgress"));

    auto* grid = new QGridLayout;
    grid->addWidget(CheckBox_can_file, 0, 0);
    grid->addWidget(Edit23, 0, 1);
    grid->addWidget(ExportCandump, 0, 2, 1, 2);
    grid->addWidget(CheckBox36, 1, 0);
    grid->addWidget(Edit24, 1, 1);
    grid->addWidget(RecordedTiming, 1, 2, 1, 2);
    grid->addWidget(Button11, 2, 0);
    grid->addWidget(PlayProgress, 2, 1, 1, 3);
    // Spare width goes to the column with the two path fields.
    grid->setColumnStretch(1, 1);
    return grid;
}

// Ticking the box chooses the capture file and creates it at once, so a path that cannot be
// written is found now and not at the first flush. Unticking leaves CaptureFileName and the file
// as they are.
void CanBusPage::CheckBox_can_fileChange(bool checked)
{
    if (!checked)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Capture in file");
    request.directory = QString::fromStdString(context_.settings->values.DIR_CAN_LOG);
    request.filter = LogFilter;
    request.defaultSuffix = QStringLiteral("log");
    request.confirmOverwrite = true;
    const QString chosen = GetSaveFileName(this, request);
    if (chosen.isEmpty()) {
        CaptureFileName.clear();
        Uncheck(CheckBox_can_file);
        return;
    }
    CaptureFileName = chosen;
    Edit23->setText(QDir::toNativeSeparators(chosen));
    // A file that exists is replaced, not appended to.
    QFile file(chosen);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        CaptureFileName.clear();
        // The box is cleared before the message opens, so it already shows the real state while
        // the user reads.
        Uncheck(CheckBox_can_file);
        ShowMessageBox(this,
                       QStringLiteral("The capture file cannot be created:\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(chosen), file.errorString()),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    // This handle only creates or empties the file, and it is closed before the queued lines are
    // flushed.
    file.close();
    // Lines kept from a capture file that could not be written go here first.
    FlushCaptureLines();
    // Without a folder to remember, the setting keeps its value and the settings file is not
    // rewritten. The play and export dialogs start in the same folder.
    if (const auto folder = RememberedFolder(chosen.toStdString())) {
        context_.settings->values.DIR_CAN_LOG = *folder;
        context_.WriteSettingsFile();
    }
}

// Opens the chosen file for playback. Cancelling the dialog gives up the current play file as
// well: playback stops, the file is closed and the progress label goes blank.
void CanBusPage::CheckBox36Change(bool checked)
{
    if (!checked)
        return;  // an open play file stays open, a running playback goes on
    FileDialogRequest request;
    request.title = QStringLiteral("Play by file");
    request.directory = QString::fromStdString(context_.settings->values.DIR_CAN_LOG);
    request.filter = LogFilter + QStringLiteral(";;All files (*)");
    request.defaultSuffix = QStringLiteral("log");
    const QString chosen = GetOpenFileName(this, request);
    if (chosen.isEmpty()) {
        PlayFileName.clear();
        Uncheck(CheckBox36);
        if (Timer_can_send.isActive())
            StopPlayback();
        // Closed only after StopPlayback, which still takes the skipped count from playFile_.
        playFile_.Close();
        ShowPlayProgress();
        return;
    }
    PlayFileName = chosen;
    Edit24->setText(QDir::toNativeSeparators(chosen));
    if (!QFileInfo::exists(chosen)) {
        Uncheck(CheckBox36);
        ShowMessage(this, QStringLiteral("File not exist !!!"));
        return;
    }
    // A frame already read from the previous file would otherwise go out ahead of the new file's
    // first one. A running playback is not stopped here and carries on with the new file.
    playPending_.reset();
    QString error;
    if (!playFile_.Open(chosen, error)) {
        Uncheck(CheckBox36);
        if (Timer_can_send.isActive())
            StopPlayback();
        ShowPlayProgress();
        ShowMessageBox(this,
                       QStringLiteral("The play file cannot be opened:\r\n%1\r\n%2")
                           .arg(QDir::toNativeSeparators(chosen), error),
                       MsgKind::Error, MsgButtons::Ok);
        return;
    }
    ShowPlayProgress();
}

void CanBusPage::Button11Click()
{
    if (!context_.link->ComPort1.Connected()) {
        ShowMessageBox(this, QStringLiteral("Please connect to serial port first!"),
                       MsgKind::Error, MsgButtons::Ok);
        context_.ShowPortDialog();
        return;
    }
    if (!QFileInfo(PlayFileName).isFile() || !playFile_.IsOpen()) {
        ShowMessageBox(this, QStringLiteral("Input file is not existing"), MsgKind::Error,
                       MsgButtons::Ok);
        return;
    }
    if (start_LOG_mode->text() == QStringLiteral("CONNECT")) {
        ShowMessageBox(this, QStringLiteral("Please connect in CAN log mode."), MsgKind::Error,
                       MsgButtons::Ok);
        return;
    }
    // Only after the port, the file and the connection: the file is there but holds nothing to play.
    if (playFile_.HasNoFrame()) {
        ShowMessageBox(this, NoFrameMessage(), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    if (Timer_can_send.isActive()) {
        StopPlayback();
        return;
    }
    playStall_.invalidate();
    playBaseMicros_.reset();
    playClock_.start();
    Timer_can_send.start();
    Button11->setText(QStringLiteral("STOP PLAY"));
    ShowPlayProgress();
}

void CanBusPage::StopPlayback(bool tellSkipped)
{
    Timer_can_send.stop();
    Button11->setText(QStringLiteral("START PLAY"));
    // STOP means stop: frames still waiting for a slow line are not sent afterwards.
    context_.link->ComPort1.PurgeOutput();
    playPending_.reset();
    ShowPlayProgress();
    const std::int64_t notFrames = playFile_.Skipped();
    const std::string skipped = PlaySkippedText(notFrames, playFile_.SkippedServiceFrames());
    playFile_.ResetSkipped();
    // A lost port or an unreadable file has its own message; one is enough. Service frames alone
    // are no fault of the file (every capture begins with the bus report): the progress line
    // counts them.
    if (notFrames == 0 || !tellSkipped || context_.link->ComPort1.WasLost())
        return;
    const QString message = QString::fromStdString(skipped);
    // Not from inside DISCONNECT or a tick.
    QTimer::singleShot(0, this, [this, message] {
        ShowMessageBox(this, message, MsgKind::Information, MsgButtons::Ok);
    });
}

void CanBusPage::ShowPlayProgress()
{
    if (!playFile_.IsOpen()) {
        PlayProgress->clear();
        return;
    }
    // The count of a large file comes later.
    QString text = QStringLiteral("line %1").arg(playFile_.LineNumber());
    if (const auto count = playFile_.LineCount())
        text += QStringLiteral(" of %1").arg(*count);
    if (const std::int64_t service = playFile_.ServiceFramesOfFile(); service > 0)
        text += service == 1 ? QStringLiteral("; 1 service frame not sent")
                             : QStringLiteral("; %1 service frames not sent").arg(service);
    PlayProgress->setText(text);
}

QString CanBusPage::NoFrameMessage() const
{
    return QStringLiteral("The play file has no CAN frame to play:\r\n%1\r\n"
                          "Play by file takes a capture file or a candump log.")
        .arg(QDir::toNativeSeparators(PlayFileName));
}

// One playback tick: wait until the port is empty, take the pending frame or read the next, hold
// it until its recorded time if asked to, then write it. At most one frame leaves per tick.
void CanBusPage::Timer_can_sendTimer()
{
    ComPort& port = context_.link->ComPort1;
    // Comes before every return, so the list and counters also move on ticks that send nothing.
    RefreshList();
    // One frame on its way at a time: the next line only when the last has left the port.
    if (!port.Connected())
        return;
    if (const qint64 unsent = port.UnsentBytes(); unsent > 0) {
        // A port that takes nothing (flow control held, a device that does not read) would
        // hold playback for ever.
        if (!playStall_.isValid() || unsent < playUnsent_) {
            // The wait restarts only when the unsent count falls. Going from 20 bytes to 12
            // restarts it; staying at 12 for more than PlayStallMs ends playback.
            playStall_.start();
            playUnsent_ = unsent;
        } else if (playStall_.hasExpired(PlayStallMs)) {
            // The timer is stopped before the box opens, since ticks would go on arriving while it
            // is shown.
            StopPlayback(false);
            ShowMessageBox(this,
                           QStringLiteral("Playback has stopped: the port %1 has taken nothing "
                                          "for %2 seconds.\r\nIts flow control may be holding "
                                          "it, or the device is not reading.")
                               .arg(port.Port())
                               .arg(PlayStallMs / 1000.0),
                           MsgKind::Error, MsgButtons::Ok);
        }
        return;
    }
    playStall_.invalidate();
    // A frame held back for its recorded time stays in playPending_ over several ticks, and no new
    // line is read meanwhile.
    if (!playPending_) {
        PlayFile::Next next = playFile_.ReadNext();
        if (next.kind == PlayFile::Next::Failed) {
            Uncheck(CheckBox36);
            StopPlayback(false);
            ShowMessageBox(this,
                           QStringLiteral("The play file cannot be read:\r\n%1\r\n%2\r\n"
                                          "Playback has stopped.")
                               .arg(QDir::toNativeSeparators(PlayFileName), next.error),
                           MsgKind::Error, MsgButtons::Ok);
            return;
        }
        if (next.kind == PlayFile::Next::NoFrame) {
            StopPlayback(false);
            ShowMessageBox(this, NoFrameMessage(), MsgKind::Error, MsgButtons::Ok);
            return;
        }
        // No frame is ready yet, so playback stays on and the next tick asks again.
        if (next.kind == PlayFile::Next::Later) {
            ShowPlayProgress();
            return;
        }
        playPending_ = std::move(next);
    }
    if (RecordedTiming->isChecked() && playPending_->micros) {
        const std::int64_t at = *playPending_->micros;
        const qint64 nowUs = playClock_.nsecsElapsed() / 1000;
        // A new pass, a first frame, or time running backwards starts the clock again.
        if (!playBaseMicros_ || playPending_->restarted || at < *playBaseMicros_) {
            // The frame that sets the base is due in this same tick, as both differences below are
            // then 0.
            playBaseMicros_ = at;
            playBaseElapsedUs_ = nowUs;
        }
        playPending_->restarted = false;
        // With base 2,000,000 at clock 500,000, a frame stamped 2,030,000 waits until the clock
        // reaches 530,000 microseconds. A late frame goes at once and the base stays, so delays do
        // not add up.
        if (nowUs - playBaseElapsedUs_ < at - *playBaseMicros_)
            return;
    } else {
        // Without recorded timing, or for a frame with no timestamp, the base is dropped; the next
        // timed frame sets a new one.
        playBaseMicros_.reset();
    }
    // Taken out of playPending_ before the exchange, so that a later tick cannot send it again.
    const std::string frame = std::move(playPending_->frame);
    playPending_.reset();
    RunExchange([&] { context_.link->WriteRaw(frame); });
    ShowPlayProgress();
}

}  // namespace tv
