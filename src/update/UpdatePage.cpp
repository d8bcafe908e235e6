#include "update/UpdatePage.h"

#include <QDateTime>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <limits>

#include "app/BoxReport.h"
#include "app/FileDialogs.h"
#include "app/LabeledEdit.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/RememberedFolder.h"
#include "app/SettingsFile.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/ScopeExit.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "update/TForm7.h"
#include "update/UpdateFileSummary.h"
#include "update/UploadTexts.h"

namespace tv {

namespace {

const QString NoFile = QStringLiteral("...");

// The first separator of a locale's date or time format.
char SeparatorOf(const QString& format, char fallback)
{
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'') && c.unicode() < 0x80)
            return c.toLatin1();
    return fallback;
}

// Device text is 8-bit: shown as UTF-8 when it is, byte for byte otherwise.
QString Shown(std::string_view text)
{
    const QString utf8 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int Clamped(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

UpdatePage::UpdatePage(ProgramContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TabSheet_update"));

    auto* fileBox = new LabeledEdit(QStringLiteral("LabeledEdit4"),
                                    QStringLiteral("UPD upgrade file for FMS interface"), this);
    LabeledEdit4 = fileBox->edit();
    LabeledEdit4->setReadOnly(true);
    LabeledEdit4->setText(NoFile);

    BitBtn1 = new QPushButton(QStringLiteral("&Load update file"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Upload"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->installEventFilter(this);
    SaveLog = new QPushButton(QStringLiteral("Save log"), this);
    SaveLog->setObjectName(QStringLiteral("SaveLog"));
    SaveLog->setToolTip(QStringLiteral("Save the update log to a text file, for the support desk"));
    // Another file may serve: Upload is offered again until its summary says otherwise.
    connect(LabeledEdit4, &QLineEdit::textChanged, this, [this] { OfferUpload(true); });
    connect(BitBtn1, &QPushButton::clicked, this, &UpdatePage::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &UpdatePage::BitBtn2Click);
    connect(SaveLog, &QPushButton::clicked, this, &UpdatePage::SaveLogClick);
    BitBtn3 = new QPushButton(QStringLiteral("Download Firmware"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("Manuals and Support"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    connect(BitBtn3, &QPushButton::clicked, this, &UpdatePage::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &UpdatePage::BitBtn4Click);

    progress_download = new QProgressBar(this);
    progress_download->setObjectName(QStringLiteral("progress_download"));
    progress_download->setMinimum(0);
    progress_download->setValue(0);
    ProgressText = new QLabel(this);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    // Room for "page 9999 of 9999, about 99:59 left" without the bar changing size.
    ProgressText->setMinimumWidth(ProgressText->fontMetrics().horizontalAdvance(
                                      QStringLiteral("page 9999 of 9999, about 99:59 left")) +
                                  8);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(QString::fromLatin1(UpdateLogFirstLine));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileBox, 1);
    fileRow->addWidget(BitBtn1, 0, Qt::AlignBottom);
    fileRow->addWidget(BitBtn3, 0, Qt::AlignBottom);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(BitBtn2);
    actionRow->addWidget(progress_download, 1);
    actionRow->addWidget(ProgressText);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(BitBtn4);
    logRow->addStretch(1);
    logRow->addWidget(SaveLog);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(actionRow);
    layout->addWidget(Memo1, 1);
    layout->addLayout(logRow);
}

void UpdatePage::AppendLog(const QString& message)
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const std::string stamp = UpdateLogStamp(
        now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
        now.time().minute(), now.time().second(),
        SeparatorOf(locale.dateFormat(QLocale::ShortFormat), '/'),
        SeparatorOf(locale.timeFormat(QLocale::ShortFormat), ':'));
    Memo1->appendPlainText(QString::fromLatin1(stamp) + message);
}

void UpdatePage::ClearLogAndProgress()
{
    Memo1->clear();
    progress_download->setValue(0);
    ProgressText->clear();
}

void UpdatePage::Log(std::string_view message)
{
    AppendLog(Shown(message));
}

void UpdatePage::Progress(std::int64_t page, std::int64_t pages)
{
    progress_download->setMaximum(Clamped(pages));
    progress_download->setValue(Clamped(std::min(page, pages)));
    page_ = page;
    if (page <= 0) {
        ProgressText->clear();
        return;
    }
    if (page == 1)
        firstPage_.start();
    ProgressText->setText(QString::fromStdString(UploadProgressText(
        Clamped(page), Clamped(pages), firstPage_.isValid() ? firstPage_.elapsed() : -1)));
}

bool UpdatePage::Ask(std::string_view question)
{
    return ShowMessageBox(this, Shown(question), MsgKind::Error, MsgButtons::OkCancel) ==
           MsgResult::Ok;
}

void UpdatePage::Message(std::string_view text, UploadMessageKind kind)
{
    switch (kind) {
    case UploadMessageKind::Error:
        ShowMessageBox(this, Shown(text), MsgKind::Error, MsgButtons::Ok);
        break;
    case UploadMessageKind::Warning:
        ShowMessageBox(this, Shown(text), MsgKind::Warning, MsgButtons::Ok);
        break;
    case UploadMessageKind::Information:
        ShowMessageBox(this, Shown(text), MsgKind::Information, MsgButtons::Ok);
        break;
    case UploadMessageKind::Plain: ShowMessage(this, Shown(text)); break;
    }
}

void UpdatePage::BitBtn1Click()
{
    LabeledEdit4->setText(NoFile);
    FileDialogRequest request;
    request.title = QStringLiteral("FMS interface update file");
    request.directory = UpdateFilesFolder(context_);
    request.filter = QStringLiteral("Orvex upd file (*.upd)");
    request.defaultSuffix = QStringLiteral("upd");
    ProcessMessages();
    const QString chosen = GetOpenFileName(this, request);
    if (chosen.isEmpty())
        return;
    LabeledEdit4->setText(chosen);
    if (const std::optional<std::string> folder = RememberedFolder(chosen.toStdString())) {
        context_.settings->values.DIR_UPD = *folder;
        context_.WriteSettingsFile();
    }
    ShowFileSummary(chosen);
}

void UpdatePage::ShowFileSummary(const QString& path)
{
    // The bar and its label told of the last upload's file, not of this one.
    progress_download->setValue(0);
    ProgressText->clear();
    QString reason;
    const std::optional<std::string> bytes = UploadSequence::ReadUpdateFile(path, reason);
    if (!bytes) {
        AppendLog(QString::fromLatin1(upload_text::FileUnreadableLog) + reason);
        return;
    }
    const std::string_view text(*bytes);
    for (const std::string& line : DescribeUpdateFile(text))
        AppendLog(QString::fromStdString(line));
    const bool usable = ServesAnyHardware(text);
    OfferUpload(usable);
    if (!usable) {
        AppendLog(QString::fromLatin1(upload_text::NoUsableImage));
        return;
    }
    if (knownDevice_) {
        const UpdateFileStatus status = CheckUpdateFileFor(text, knownDevice_->generation);
        AppendLog(QStringLiteral("the device of the last update is hardware version %1 : %2")
                      .arg(knownDevice_->generation)
                      .arg(status == UpdateFileStatus::Ok
                               ? QStringLiteral("this file serves it")
                               : QStringLiteral("this file cannot serve it, ") +
                                     QString::fromLatin1(UpdateFileRefusalReason(status))));
    }
}

void UpdatePage::OfferUpload(bool offered)
{
    // Whether the button itself is disabled, whatever the window around it is.
    if (BitBtn2->testAttribute(Qt::WA_ForceDisabled) == !offered)
        return;
    // The focus leaves the button as it is disabled: that is a leaving like any other.
    const bool leaving = !offered && window()->focusWidget() == BitBtn2;
    BitBtn2->setEnabled(offered);
    BitBtn2->setToolTip(offered ? QString()
                                : QStringLiteral("The chosen file has no image usable on any "
                                                 "hardware version"));
    if (leaving)
        BitBtn2Exit();
}

void UpdatePage::BitBtn2Click()
{
    OperationRunner& runner = *context_.runner;
    if (runner.Running()) {
        ShowResult(this, OperationResult::Failed(Outcome::Busy, BusyMessage, ReportKind::Warning));
        return;
    }
    firstPage_.invalidate();
    page_ = 0;
    ProgressText->clear();

    UploadRequest request;
    request.path = LabeledEdit4->text();
    request.userRate = context_.link->Session.Rate();
    request.supportEmail = supportEmail_;
    request.known = knownDevice_;
    // Said as soon as the last page is in: the time of the pages, not of the box that follows.
    bool pagesSent = false;
    request.pagesSent = [this, &pagesSent](std::int64_t pages, std::int64_t elapsedMs) {
        pagesSent = true;
        ProgressText->setText(QString::fromStdString(
            UploadEndText(true, Clamped(pages), Clamped(pages), elapsedMs)));
    };
    UploadSequence upload(*context_.link, *this);
    // A missing file or a closed port is told before the overlay shows.
    UploadResult result;
    if (std::optional<UploadResult> refused = upload.Check(request))
        result = *refused;
    else {
        const OperationResult ran = runner.Run("The update", Stoppable::Yes, [&] {
            result = upload.Run(request);
            return result.result;
        });
        // The failures' boxes are the upload's own, shown as it went; a stop has none.
        if (ran.outcome == Outcome::Stopped)
            ShowResult(this, ran);
    }
    if (page_ > 0 && !pagesSent)
        ProgressText->setText(QString::fromStdString(UploadEndText(
            false, Clamped(page_), progress_download->maximum(), firstPage_.elapsed())));
    if (result.device)
        knownDevice_ = result.device;
    if (result.outcome == UploadOutcome::PortClosed)
        context_.ShowPortDialog();
    // The focus left the button while the windows were held; it comes back, so that leaving it
    // later gives the port back to the user's settings.
    else if (BitBtn2->isVisible() && BitBtn2->isEnabled())
        BitBtn2->setFocus(Qt::OtherFocusReason);
}

bool UpdatePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BitBtn2 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a real move of the focus to another control counts: not another window or a menu
        // taking it for a while, not the button's window being disabled, never inside an upload.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            BitBtn2->isEnabled() && !context_.runner->Running())
            BitBtn2Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void UpdatePage::BitBtn2Exit()
{
    DeviceLink& link = *context_.link;
    if (!link.ComPort1.Connected() || context_.runner->Running())
        return;
    // No selected entry: the port stays the one in use. The rate is the link's, whatever the
    // upload left the port at.
    const PortEntry* entry = context_.portDialog ? context_.portDialog->SelectedEntry() : nullptr;
    // Runs inside the press of the control that took the focus: the release that follows must
    // wait for that press, or the control never sees its click.
    if (!link.Session.Open(entry, link.Session.Rate(), PortSession::Settle::PauseWithoutInput))
        ShowMessageBox(this, link.Session.CannotOpenText(), MsgKind::Error, MsgButtons::Ok);
}

void UpdatePage::SaveLogClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save the update log");
    request.directory = UpdateFilesFolder(context_);
    const QDateTime now = QDateTime::currentDateTime();
    request.fileName = QStringLiteral("update_log_%1.txt")
                           .arg(now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    request.filter = QStringLiteral("Text file (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.confirmOverwrite = true;
    const QString chosen = GetSaveFileName(this, request);
    if (chosen.isEmpty())
        return;
    QString text = Memo1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    // The old file is replaced only once the new one is complete. Flushed before the commit,
    // which in Qt 6.4 renames a file whose last bytes a full disk refused.
    QSaveFile file(chosen);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit()) {
        ShowMessageBox(this,
                       QStringLiteral("The update log could not be saved.\r\n") +
                           file.errorString(),
                       MsgKind::Error, MsgButtons::Ok);
    }
}

}  // namespace tv
