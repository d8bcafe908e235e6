#include "link/TForm2.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "app/BoxReport.h"
#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/PortEvents.h"
#include "link/PortWatch.h"
#include "link/ScopeExit.h"

namespace tv {

TForm2::TForm2(ProgramContext& context, PortSources sources)
    : QDialog(nullptr), context_(context), sources_(std::move(sources))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Serial port settings"));
    BuildLayout();
    Button1Click();  // FormCreate: the first scan, before the main window shows
    connect(context_.link, &DeviceLink::PortLost, this, &TForm2::ShowConnectState);
    // Whatever moved the link to another rate (Set config's follow among them), the buttons say it.
    connect(context_.link, &DeviceLink::RateChanged, this, &TForm2::ShowRate);
    WatchPorts(SystemPortEvents(this));
}

void TForm2::Button1Click()
{
    DeviceLink& link = *context_.link;
    QString saved;
    // The open port would not open again for the scan.
    if (link.ComPort1.Connected()) {
        saved = link.ComPort1.Port();
        link.Session.Close();
    }
    entries_ = ScanPorts(sources_, {}, &systemSeen_);
    FillList();
    if (!entries_.isEmpty()) {
        SelectRow(0);
        const int row = RowOf(saved);
        if (row >= 0) {
            SelectRow(row);
            link.Session.Open(&entries_[row], 0);
        }
    }
    if (!saved.isEmpty() && !link.ComPort1.Connected()) {
        ShowConnectState();
        Q_EMIT PortStateChanged();
    }
    // A closed port's rate is not the user's choice: the checked button (an AUTO detect result)
    // is what the next CONNECT applies.
    if (link.ComPort1.Connected())
        ShowRate(link.Session.Rate());
}

void TForm2::CONNECTClick()
{
    DeviceLink& link = *context_.link;
    if (entries_.isEmpty()) {
        MessageDlg(this, search_text::NoPorts, MsgKind::Error, MsgButtons::Ok);
        context_.stop_WaitState();
        return;
    }
    const int row = SelectedRow();
    if (row < 0) {
        MessageDlg(this, QStringLiteral("no COM port selected"), MsgKind::Error, MsgButtons::Ok);
        context_.stop_WaitState();
        return;
    }
    if (entries_[row].name != link.ComPort1.Port()) {
        CONNECT->setText(QStringLiteral("CONNECT"));
        link.Session.Close();
    }
    if (link.ComPort1.Connected()) {
        CONNECT->setText(QStringLiteral("CONNECT"));
        link.Session.Disconnect();
        Q_EMIT Disconnected();
        Q_EMIT PortStateChanged();
        return;
    }
    CONNECT->setText(QStringLiteral("CONNECT"));
    keepFoundPort_ = false;
    if (!link.Session.Open(&entries_[row], CheckedRate())) {
        MessageDlg(this, link.Session.CannotOpenText(), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    CONNECT->setText(QStringLiteral("DISCONNECT"));
    Q_EMIT PortStateChanged();
    context_.settings->values.LAST_COM = link.ComPort1.Port().toStdString();
    context_.WriteSettingsFile();
    RunExchange([&link] { link.Session.RestoreFmsMode(); });
}

void TForm2::SwitchPort()
{
    DeviceLink& link = *context_.link;
    if (!link.ComPort1.Connected())
        return;
    // No row selected: a rate change applies to the open port.
    const PortEntry* entry = SelectedEntry();
    // Already open there: a click on the checked rate or the open port's row changes nothing.
    const int rate = CheckedRate();
    if ((!entry || entry->name == link.ComPort1.Port()) &&
        (rate == 0 || rate == link.ComPort1.BaudRate()))
        return;
    if (!link.Session.Open(entry, rate, PortSession::Settle::Pause)) {
        CONNECT->setText(QStringLiteral("CONNECT"));
        Q_EMIT PortStateChanged();
        MessageDlg(this, link.Session.CannotOpenText(), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    ShowConnectState();
    Q_EMIT PortStateChanged();
}

void TForm2::ListBox1Click()
{
    SwitchPort();
}

void TForm2::RateButtonClick()
{
    // Every rate takes effect at once while connected.
    SwitchPort();
}

void TForm2::CheckBox1Change(bool checked)
{
    context_.link->ComPort1.SetHardwareFlowControl(checked);
}

void TForm2::QuickConnect()
{
    if (context_.RefusedInLogMode())
        return;
    if (!context_.link->ComPort1.Connected() && !lostPort_.name.isEmpty() &&
        RowOfReturnedPort(entries_, lostPort_) < 0)
        RescanKeepingPort();  // no announcement came (or none can come): look for it anyway
    if (!context_.link->ComPort1.Connected() && !entries_.isEmpty()) {
        // A pulled adapter that is back wins, under whatever name it came back.
        int row = RowOfReturnedPort(entries_, lostPort_);
        if (row < 0)
            row = RowOf(QString::fromStdString(context_.settings->values.LAST_COM));
        SelectRow(row >= 0 ? row : 0);
    }
    CONNECTClick();
}

void TForm2::ReportDetectedPort()
{
    DeviceLink& link = *context_.link;
    ShowMessage(this, search_text::Detected(link.ComPort1.BaudRate(), link.ComPort1.Port()));
    link.Session.Close();
}

void TForm2::Button2Click()
{
    DeviceLink& link = *context_.link;
    if (entries_.isEmpty()) {
        MessageDlg(this, search_text::NoPorts, MsgKind::Error, MsgButtons::Ok);
        context_.stop_WaitState();
        return;
    }
    if (MessageDlg(this, search_text::Confirmation, MsgKind::Confirmation, MsgButtons::OkCancel) !=
        MsgResult::Ok)
        return;
    SearchResult result;
    // The search may take minutes: the overlay says how far it has come and offers Stop.
    const OperationResult run =
        context_.runner->Run("AUTO detect", Stoppable::Yes, [&] {
            result = link.Session.Search(
                entries_,
                [this](const SearchStep& step) {
                    SelectRow(step.port - 1);
                    ShowConnectState();
                    context_.runner->ShowProgress(QStringLiteral("Port %1 of %2 (%3), %4 bps")
                                                      .arg(step.port)
                                                      .arg(step.ports)
                                                      .arg(step.name)
                                                      .arg(step.rate));
                },
                // A port lost in the middle of a probe ends the search: its message is all the
                // user sees.
                [&link] { return link.ComPort1.WasLost(); }, [this] { ReportDetectedPort(); });
            return OperationResult::Done();
        });
    ShowConnectState();
    Q_EMIT PortStateChanged();
    if (!run.Ok()) {
        ShowResult(this, run);
        return;
    }
    if (result.Found()) {
        RadioButton[result.rateCode - 1]->setChecked(true);
        keepFoundPort_ = true;
    } else if (!result.stopped && !result.lost) {
        ShowMessage(this, search_text::NotDetected);
    }
}

// One plug brings several announcements within a moment; the list changes once they settle.
constexpr int PortsSettleMs = 300;

void TForm2::WatchPorts(PortEvents* events)
{
    if (!portsSettled_) {
        portsSettled_ = new QTimer(this);
        portsSettled_->setSingleShot(true);
        portsSettled_->setInterval(PortsSettleMs);
        connect(portsSettled_, &QTimer::timeout, this, &TForm2::PortsChanged);
        connect(this, &TForm2::PortStateChanged, this, &TForm2::NoteOpenPort);
        connect(context_.link, &DeviceLink::PortLost, this, &TForm2::RememberLostPort);
    }
    if (events)
        connect(events, &PortEvents::PortsChanged, portsSettled_, qOverload<>(&QTimer::start));
}

void TForm2::PortsChanged()
{
    // AUTO detect walks the list and a connect waits for the device: not under their feet.
    if (InsideWait() || !isEnabled()) {
        portsSettled_->start();
        return;
    }
    RescanKeepingPort();
}

void TForm2::RescanKeepingPort()
{
    const ComPort& port = context_.link->ComPort1;
    const QString open = port.Connected() ? port.Port() : QString();
    const PortEntry* selected = SelectedEntry();
    const QString selectedName = selected ? selected->name : QString();
    QList<PortEntry> fresh = RescanPorts(sources_, systemSeen_, open);
    if (fresh == entries_)
        return;
    entries_ = std::move(fresh);
    FillList();
    SelectRow(RowAfterRescan(entries_, selectedName, open));
}

void TForm2::NoteOpenPort()
{
    const ComPort& port = context_.link->ComPort1;
    if (!port.Connected())
        return;
    lostPort_ = {};
    if (const int row = RowOf(port.Port()); row >= 0)
        inUse_ = entries_[row];
}

void TForm2::RememberLostPort()
{
    const QString name = context_.link->ComPort1.Port();
    lostPort_ = inUse_.name == name ? inUse_ : PortEntry{name, {}, {}, {}};
}

}  // namespace tv
