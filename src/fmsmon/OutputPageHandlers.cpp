// The handlers of the RS232 Output page's buttons: the display, Save Log and the stored data.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

#include "app/BoxReport.h"
#include "app/FileDialogs.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "fmsmon/NumberFields.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/OutputOperations.h"
#include "fmsmon/OutputPage.h"
#include "fmsmon/TForm6.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/ScopeExit.h"
#include "link/TForm3.h"

namespace tv {

namespace {

const QString ConnectFirst = QStringLiteral("Please connect to serial port first!");
const QString ClickStartFirst = QStringLiteral("Please click START first!");

}  // namespace

bool OutputPage::PortOpen()
{
    if (context_.link->ComPort1.Connected())
        return true;
    ShowMessageBox(this, ConnectFirst, MsgKind::Error, MsgButtons::Ok);
    context_.ShowPortDialog();
    return false;
}

void OutputPage::start_fms_outputClick()
{
    if (!PortOpen())
        return;
    DeviceLink& link = *context_.link;
    if (!DisplayRunning()) {
        const OperationResult result = context_.runner->Run("START", Stoppable::No, [&link] {
            StartFmsOutput(link);
            return OperationResult::Done();
        });
        if (result.Ok())
            start_fms_output->setText(QStringLiteral("STOP"));
        else
            ShowResult(this, result);
        return;
    }
    start_fms_output->setText(QStringLiteral("START"));
    StopFmsOutput(link);
}

void OutputPage::Button6Click()
{
    Memo2->ClearText();
}

void OutputPage::Button7Click()
{
    DeviceLink& link = *context_.link;
    link.Timer_serial.stop();
    // Output that arrived while the dialog was open is not shown: the memo is what is saved.
    ScopeExit restart([&link] {
        link.ComPort1.Purge();
        link.ReplyBuffer.clear();
        link.Timer_serial.start();
    });
    FileDialogRequest request;
    request.directory = QString::fromStdString(context_.settings->values.DIR_CAN_LOG);
    request.filter = QStringLiteral("Orvex log file (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    const QString chosen = GetSaveFileName(this, request);
    if (chosen.isEmpty())
        return;
    QByteArray bytes;
    for (const QString& line : Memo2->Lines()) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    // Through a temporary file: an old log is replaced only by a complete new one. Flushed before
    // the commit, which in Qt 6.4 renames a file whose last bytes a full disk refused.
    QSaveFile file(chosen);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
        file.commit())
        return;
    ShowMessageBox(this,
                   QStringLiteral("The log cannot be saved to\r\n%1\r\n%2")
                       .arg(QDir::toNativeSeparators(chosen), file.errorString()),
                   MsgKind::Error, MsgButtons::Ok);
}

void OutputPage::Button15Click()
{
    if (!PortOpen())
        return;
    if (!DisplayRunning()) {
        ShowMessageBox(this, ClickStartFirst, MsgKind::Error, MsgButtons::Ok);
        return;
    }
    RunWrite([this] { ClearStoredData(*context_.link); });
}

void OutputPage::Edit25EditingDone()
{
    const QString normalised =
        QString::fromStdString(NormaliseOdometerText(Edit25->text().toStdString()));
    if (Edit25->text() != normalised)
        Edit25->setText(normalised);
}

void OutputPage::Button19Click()
{
    if (!PortOpen())
        return;
    if (!DisplayRunning()) {
        ShowMessageBox(this, ClickStartFirst, MsgKind::Error, MsgButtons::Ok);
        return;
    }
    // A text the field rule has not seen is settled first; what is sent is what is shown.
    Edit25EditingDone();
    // A comma would set the next total, a zero the vehicle's whole distance.
    const std::string odometer = Edit25->text().toLatin1().toStdString();
    if (const auto fault = CheckOdometerText(odometer)) {
        ShowMessageBox(this, QString::fromLatin1(OdometerErrorText(odometer, *fault)),
                       MsgKind::Error, MsgButtons::Ok);
        Edit25->setFocus();
        Edit25->selectAll();
        return;
    }
    RunWrite([this, odometer] { SetOdometer(*context_.link, odometer); });
}

void OutputPage::RunWrite(const std::function<void()>& write)
{
    // Written while the window stays live, but never into the middle of a T3 read.
    ShowResult(this, context_.runner->Run(
                         "Write", Stoppable::No,
                         [&write] {
                             write();
                             return OperationResult::Done();
                         },
                         Overlay::Hidden));
}

void OutputPage::Button17Click()
{
    if (!PortOpen())
        return;
    if (!DisplayRunning()) {
        ShowMessageBox(this, QStringLiteral("Please push START button"), MsgKind::Error,
                       MsgButtons::Ok);
        return;
    }
    // No overlay during the read: the window stays live, and the runner refuses a second click.
    T3Values values{};
    const OperationResult result = context_.runner->Run(
        "Set T3 Thresholds", Stoppable::No,
        [&] {
            OperationValue<T3Values> read = ReadT3Thresholds(*context_.link, *Memo2);
            values = read.value;
            return read.result;
        },
        Overlay::Hidden);
    if (!result.Ok()) {
        ShowResult(this, result);
        return;
    }
    if (form6_)
        form6_->ShowThresholds(values);
}

}  // namespace tv
