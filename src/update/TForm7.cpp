/*
 * Lists the firmware files on offer as radio buttons, downloads the chosen one and passes its path
 * on through FirmwareChosen. ShowList holds the main window and starts the load, FormActivate
 * fills the list when the answer comes, SelectClick starts the transfer, and DownloadDone closes
 * the window on success or reports the failure. Attach has to come before ShowList, or no list is
 * fetched. Answers may arrive after the window is closed or gone, so the callbacks check a
 * QPointer, and list answers the load number too. A download occupies the program's runner, if
 * there is one, until EndDownloadOperation.
 */
#include "update/TForm7.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "app/Windows.h"
#include "link/OperationRunner.h"
#include "update/FirmwareList.h"

namespace tv {

namespace {

// Property that holds a button's exact file name. The caption cannot serve, because its ampersands
// are doubled.
const char* const NameProperty = "firmwareName";

QString ConnectionMessage(const QString& error)
{
    return QStringLiteral("Please check your internet connection.\r\n\r\nException: ") + error;
}

}  // namespace

QString UpdateFilesFolder(const ProgramContext& context)
{
    if (!context.settings)
        return QDir::currentPath();
    const SettingsFile& settings = *context.settings;
    return QString::fromStdString(PathToUtf8(settings.WorkingFolder(settings.values.DIR_UPD)));
}

TForm7::TForm7() : QWidget(nullptr, Qt::Dialog)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Firmware Download"));

    Firmware_list = new QGroupBox(QStringLiteral("Firmware List:"), this);
    Firmware_list->setObjectName(QStringLiteral("Firmware_list"));
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // The radio group's OnClick does nothing; a change of the selection is FormSelection.
    connect(group_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            FormSelection();
    });
    auto* itemsHolder = new QWidget;
    items_ = new QVBoxLayout(itemsHolder);
    // The stretch keeps the buttons at the top and has to stay the last item, since FormActivate
    // inserts in front of it.
    items_->addStretch(1);
    auto* scroll = new QScrollArea(Firmware_list);
    scroll->setWidget(itemsHolder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* groupLayout = new QVBoxLayout(Firmware_list);
    groupLayout->addWidget(scroll);

    ListState = new QLabel(this);
    ListState->setObjectName(QStringLiteral("ListState"));
    ListState->setWordWrap(true);
    Select = new QPushButton(QStringLiteral("Select"), this);
    Select->setObjectName(QStringLiteral("Select"));
    Select->setEnabled(false);
    connect(Select, &QPushButton::clicked, this, &TForm7::SelectClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ListState, 1);
    bottom->addWidget(Select);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Firmware_list, 1);
    layout->addLayout(bottom);
    // Wide enough for the title with the program name that the window manager adds.
    resize(440, 300);
}

// Only the addresses are kept, so both objects must live as long as the window uses them.
void TForm7::Attach(ProgramContext& context, OnlineChecks& checks)
{
    context_ = &context;
    checks_ = &checks;
}

QStringList TForm7::Items() const
{
    QStringList names;
    for (QAbstractButton* button : group_->buttons())
        names << button->property(NameProperty).toString();
    return names;
}

void TForm7::ShowList()
{
    // A second call while the window is open only brings it forward, which keeps the list, the
    // choice and a running download.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (context_ && context_->mainWindow && !holdingMainWindow_) {
        // The flag pairs this hold with exactly one release in FormClose.
        holdingMainWindow_ = true;
        HoldDisabled(context_->mainWindow);
        StackAbove(this, context_->mainWindow);
    }
    CentreOn(this, context_ ? context_->mainWindow : nullptr);
    show();
    raise();
    activateWindow();
    // Comes after show(), because the answer handler drops a list that arrives while the window is
    // hidden.
    FormActivate();
}

void TForm7::ClearItems()
{
    // Makes a list answer still under way stale, so it cannot add buttons to the cleared list.
    ++load_;
    // buttons() returns a copy of the list, so removing from the group inside the loop is fine.
    // Deleting a button also takes it out of the layout.
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    Select->setEnabled(false);
}

void TForm7::FormActivate()
{
    // Loaded once per showing: activating the window again keeps the list and the choice.
    ClearItems();
    ListState->setText(QStringLiteral("Loading the firmware list ..."));
    if (!checks_)
        return;
    // The number ClearItems has just set. After show, close and show again it has gone from 1 to
    // 3, so a late answer carrying 1 is dropped.
    const int load = load_;
    QPointer<TForm7> self(this);
    checks_->FetchFirmwareList([self, load](const std::optional<FirmwareListFetch>& list) {
        if (!self || self->load_ != load || !self->isVisible())
            return;
        if (!list) {
            self->ListState->setText(QStringLiteral("The firmware list could not be fetched."));
            return;
        }
        self->ListState->setText(
            list->names.isEmpty() ? QString::fromStdString(EmptyFirmwareListText(list->refused))
                                  : QString());
        QRadioButton* last = nullptr;
        for (const QString& name : list->names) {
            QString caption = name;
            // A single ampersand in a caption marks a shortcut key; "A&B" has to be written "A&&B"
            // to appear as it is.
            last = new QRadioButton(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
            last->setProperty(NameProperty, name);
            last->setObjectName(QStringLiteral("Firmware_list_item"));
            self->group_->addButton(last);
            // The index count() - 1 is that of the stretch, so the buttons keep the order of the
            // names.
            self->items_->insertWidget(self->items_->count() - 1, last);
        }
        // The last entry is the choice, and the user sees it chosen.
        if (last) {
            // Checked only after joining the group, so the toggle reaches FormSelection and
            // SelectedFirmware is set without a click.
            last->setChecked(true);
            self->Select->setEnabled(true);
        }
    });
}

// With nothing checked the last name stays, so clearing the list does not lose it.
void TForm7::FormSelection()
{
    if (QAbstractButton* checked = group_->checkedButton())
        SelectedFirmware = checked->property(NameProperty).toString();
}

void TForm7::SelectClick()
{
    QAbstractButton* checked = group_->checkedButton();
    // A non-null download_ means a transfer is running, and a second one must not replace it.
    if (!checked || !checks_ || download_)
        return;
    SelectedFirmware = checked->property(NameProperty).toString();
    // The download is the one operation while it runs; a stop aborts the transfer.
    if (OperationRunner* runner = context_ ? context_->runner : nullptr) {
        QPointer<TForm7> self(this);
        // When Begin refuses, nothing was started here, so there is nothing to end either. The
        // stop callback only cancels the transfer; the tidying up is left to DownloadDone.
        if (!runner->Begin(Stoppable::Yes, Overlay::Hidden, [self] {
                if (self && self->download_)
                    self->download_->Cancel();
            })) {
            ShowMessageBox(this, QString::fromLatin1(BusyMessage), MsgKind::Warning,
                           MsgButtons::Ok);
            return;
        }
        // Set only after Begin succeeded, so that EndDownloadOperation cannot end someone else's
        // operation.
        downloadHeld_ = true;
    }
    QPointer<TForm7> self(this);
    WebReply* reply = checks_->DownloadFirmware(
        SelectedFirmware, context_ ? UpdateFilesFolder(*context_) : QDir::currentPath(),
        [self](const DownloadResult& result) {
            if (self)
                self->DownloadDone(result);
        });
    // DownloadDone may already have run inside the call and freed the runner; the second
    // EndDownloadOperation then does nothing.
    if (!reply) {
        // Answered at once (a file already there, a refused name or folder): no reply will come.
        EndDownloadOperation();
        return;
    }
    download_ = reply;
    Select->setEnabled(false);
    // Wide enough for its title with the program name that the window manager adds.
    DownloadProgress = NewProgressDialog(this, QStringLiteral("DownloadProgress"),
                                         QStringLiteral("Firmware Download"), 440);
    // A range of 0 to 0 shows a busy bar; the first progress with a known total switches it to
    // percent.
    DownloadProgress->setRange(0, 0);
    DownloadProgress->setLabelText(QString::fromStdString(
        DownloadProgressText(SelectedFirmware.toStdString(), 0, -1)));
    const std::string name = SelectedFirmware.toStdString();
    QProgressDialog* dialog = DownloadProgress;
    // With the dialog as context object, the connection ends when the dialog is deleted. The name
    // is a copy, so a later choice does not change the text.
    connect(reply, &WebReply::Progress, dialog, [dialog, name](qint64 received, qint64 total) {
        if (total > 0)
            dialog->setRange(0, 100);
        // The text first: a modal dialog's setValue lets events run, and the progress that they
        // bring would otherwise be overwritten by this older text.
        dialog->setLabelText(QString::fromStdString(DownloadProgressText(name, received, total)));
        dialog->setValue(DownloadPercent(received, total));
    });
    connect(DownloadProgress, &QProgressDialog::canceled, this, &TForm7::StopDownload);
    DownloadProgress->show();
}

// When the runner holds the download, the stop goes through it, and its callback from SelectClick
// cancels the reply.
void TForm7::StopDownload()
{
    if (downloadHeld_ && context_ && context_->runner)
        context_->runner->RequestStop();
    else if (download_)
        download_->Cancel();
}

void TForm7::EndDownloadOperation()
{
    // The flag is cleared before End runs, so a repeated or nested call does not end the operation
    // twice.
    if (std::exchange(downloadHeld_, false) && context_ && context_->runner)
        context_->runner->End();
}

// The download is forgotten and the runner freed before a message or signal goes out, so FormClose
// finds nothing to cancel and a receiver of FirmwareChosen finds the runner released by the
// download. A local error is shown as it stands, and other failures get the connection hint.
void TForm7::DownloadDone(const DownloadResult& result)
{
    download_ = nullptr;
    EndDownloadOperation();
    if (DownloadProgress) {
        // Cut off first, so a late cancel from the dialog cannot reach StopDownload. deleteLater
        // keeps the dialog alive in case this runs inside one of its own calls.
        DownloadProgress->disconnect(this);
        DownloadProgress->hide();
        DownloadProgress->deleteLater();
        DownloadProgress = nullptr;
    }
    Select->setEnabled(group_->checkedButton() != nullptr);
    if (result.ok) {
        Chosen(result.path);
        return;
    }
    // The user's own Cancel needs no message; the list stays for another choice.
    if (result.local)
        ShowMessage(this, result.error);
    else if (!result.cancelled)
        ShowMessage(this, ConnectionMessage(result.error));
}

void TForm7::Chosen(const QString& path)
{
    // Directly connected receivers run before FormClose, so while the main window is still held.
    Q_EMIT FirmwareChosen(path);
    FormClose();
}

void TForm7::FormClose()
{
    if (download_)
        download_->Cancel();
    hide();
    // The flag is set only when ShowList found a context with a main window, so context_ needs no
    // check here.
    if (holdingMainWindow_) {
        holdingMainWindow_ = false;
        ReleaseDisabled(context_->mainWindow);
    }
    ClearItems();
    ListState->clear();
}

void TForm7::closeEvent(QCloseEvent* event)
{
    // Ignoring the event stops Qt from closing the window itself; FormClose hides it, and the same
    // object can be shown again.
    event->ignore();
    FormClose();
}

}  // namespace tv
