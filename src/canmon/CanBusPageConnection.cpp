// The page's LOG-mode connection: CONNECT, DISCONNECT, a port that closes under it, and the bus
// report popup.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/BoxReport.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "canmon/BusReport.h"
#include "canmon/CanCoverage.h"
#include "canmon/CanBusPage.h"
#include "canmon/LogMode.h"
#include "canmon/TForm5.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/ScopeExit.h"
#include "link/TForm2.h"

namespace tv {

namespace {

const QString ConnectCaption = QStringLiteral("CONNECT");
const QString DisconnectCaption = QStringLiteral("DISCONNECT");

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void CanBusPage::start_LOG_modeClick()
{
    if (!context_.link->ComPort1.Connected()) {
        ShowMessageBox(this, QStringLiteral("Please connect to serial port first!"),
                       MsgKind::Error, MsgButtons::Ok);
        context_.ShowPortDialog();
        return;
    }
    decoder_.CaptureTickCount = 0;
    if (start_LOG_mode->text() == ConnectCaption)
        Connect();
    else
        Disconnect();
}

void CanBusPage::Connect()
{
    DeviceLink& link = *context_.link;
    const OperationResult result = context_.runner->Run(
        "The LOG mode connection", Stoppable::Yes, [&link] { return EnterLogMode(link); });
    if (!result.Ok()) {
        // A lost port has its own message, shown already; the result has none.
        ShowResult(this, result);
        if (result.outcome != Outcome::Busy)
            context_.LogModeActive = false;
        return;
    }

    context_.LogModeActive = true;
    readOnlyReport_.clear();  // until this connection's report says otherwise
    link.Timer_serial.stop();
    Coverage->Clear();
    decoder_.Start();
    rate_.Restart(decoder_.Frames(), clock_.elapsed());
    CheckBox_can_file->setEnabled(false);
    start_LOG_mode->setText(DisconnectCaption);
    Button_send_can->setEnabled(true);
    Timer_timeout5s.start();
    Button11->setEnabled(true);
    if (TForm5* popup = Popup()) {
        popup->Button1->hide();
        popup->StaticText1->setText(Utf8(ScanningForCanText));
        popup->start_CanState();
        popup->CanStatePopupWanted = true;
    }
}

void CanBusPage::StopLogMode()
{
    context_.LogModeActive = false;
    Button11->setEnabled(true);
    Timer_timeout5s.stop();
    // A report evaluated now would show the popup again, under the overlay or after the end.
    Show_can_msg.stop();
    if (Timer_can_send.isActive())
        StopPlayback();
    decoder_.Stop();
    // What was captured belongs to this connection's file, not to whatever file comes next.
    FlushCaptureLines();
}

void CanBusPage::ShowDisconnected()
{
    start_LOG_mode->setText(ConnectCaption);
    CheckBox_can_file->setEnabled(true);
    Button_send_can->setEnabled(false);
    RefreshList();
}

void CanBusPage::Disconnect()
{
    DeviceLink& link = *context_.link;
    if (context_.runner->Running()) {
        ShowResult(this, OperationResult::Failed(Outcome::Busy, BusyMessage, ReportKind::Warning));
        return;
    }
    ScopeExit end([this] { ShowDisconnected(); });
    StopLogMode();
    // The link's rate, which the port dialog shows; Set config may have moved it since CONNECT.
    const int rate = link.Session.Rate();
    context_.runner->Run("DISCONNECT", Stoppable::No, [&] {
        LeaveLogMode(link, rate);
        return OperationResult::Done();
    });
}

void CanBusPage::PortClosed()
{
    if (!context_.LogModeActive && start_LOG_mode->text() == ConnectCaption)
        return;
    StopLogMode();
    // The popup would hold the main window with nothing left to end it.
    if (TForm5* popup = Popup()) {
        popup->CanStatePopupWanted = false;
        popup->stop_CanState();
    }
    ShowDisconnected();
}

void CanBusPage::ProgramClosing()
{
    if (context_.LogModeActive)
        PortClosed();
    FlushCaptureLines();
}

void CanBusPage::Show_can_msgTimer()
{
    Show_can_msg.stop();
    TForm5* popup = Popup();
    if (!popup)
        return;
    const BusReport report = EvaluateBusReport(PendingServicePayload);
    if (report.isReport) {
        popup->ShowOkButton();
        Timer_timeout5s.stop();
        if (report.text)
            popup->StaticText1->setText(Utf8(*report.text));
        // One report decides for both: playback, and a single frame sent by hand.
        Button11->setEnabled(report.playAllowed);
        readOnlyReport_ = report.readOnly && report.text ? *report.text : std::string();
        popup->CanStatePopupWanted = true;
    }
    PendingServicePayload.clear();
    if (popup->CanStatePopupWanted)
        popup->start_CanState();
    else
        popup->stop_CanState();
}

void CanBusPage::Timer_timeout5sTimer()
{
    Timer_timeout5s.stop();
    TForm5* popup = Popup();
    if (!popup)
        return;
    popup->ShowOkButton();
    popup->StaticText1->setText(Utf8(NoAutoDetectText));
    Button11->setEnabled(true);
    popup->start_CanState();
    popup->CanStatePopupWanted = true;
}

}  // namespace tv
