#include "link/TForm2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Messages.h"
#include "app/ProgramContext.h"
#include "app/SettingsFile.h"
#include "app/Windows.h"
#include "link/AutoDetect.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/PortEvents.h"
#include "link/PortWatch.h"
#include "link/Protocol.h"
#include "link/ScopeExit.h"

namespace tv {

namespace {

constexpr int DescriptionRole = Qt::UserRole + 1;
constexpr int DescriptionGap = 14;
constexpr QSize DesignSize(388, 238);

// Draws the system's description of a port, dimmed, after its name.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString description = index.data(DescriptionRole).toString();
        if (description.isEmpty())
            return;
        const QString name = index.data(Qt::DisplayRole).toString();
        QRect area = option.rect.adjusted(
            option.fontMetrics.horizontalAdvance(name) + DescriptionGap, 0, -4, 0);
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected
                                                 ? QPalette::HighlightedText
                                                 : QPalette::PlaceholderText));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                          option.fontMetrics.elidedText(description, Qt::ElideRight, area.width()));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
    }
};

}  // namespace

TForm2::TForm2(ProgramContext& context, PortSources sources)
    : QDialog(nullptr), context_(context), sources_(std::move(sources))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Serial port settings"));
    BuildLayout();
    Button1Click();  // FormCreate: the first scan, before the main window shows
    connect(context_.link, &DeviceLink::PortLost, this, &TForm2::ShowConnectState);
    WatchPorts(SystemPortEvents(this));
}

void TForm2::BuildLayout()
{
    setFixedSize(DesignSize);

    GroupBox1 = new QGroupBox(QStringLiteral("COM ports"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new PortItemDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    (new QVBoxLayout(GroupBox1))->addWidget(ListBox1);

    RadioGroup1 = new QGroupBox(QStringLiteral("Baud rate"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* rates = new QGridLayout(RadioGroup1);
    for (int i = 0; i < 7; ++i) {
        RadioButton[i] = new QRadioButton(QString::number(UartRates[i]), RadioGroup1);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        rates->addWidget(RadioButton[i], i % 4, i / 4);
        // Only the user's clicks apply a rate; the program checks buttons without reopening.
        connect(RadioButton[i], &QRadioButton::clicked, this, &TForm2::RateButtonClick);
    }
    RadioButton[6]->setChecked(true);

    CheckBox1 = new QCheckBox(QStringLiteral("Handshake"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm2::CheckBox1Change);

    Button1 = new QPushButton(QStringLiteral("&Refresh"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&AUTO detect"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    CONNECT = new QPushButton(QStringLiteral("&CONNECT"), this);
    CONNECT->setObjectName(QStringLiteral("CONNECT"));
    QFont bold = CONNECT->font();
    bold.setBold(true);
    CONNECT->setFont(bold);
    CONNECT->setDefault(true);
    CONNECT->setAutoDefault(true);
    Button3 = new QPushButton(QStringLiteral("Close"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(CONNECT, &QPushButton::clicked, this, &TForm2::CONNECTClick);
    connect(Button3, &QPushButton::clicked, this, &TForm2::FormClose);
    // Clicks and the arrow keys alike; the program's own selections are kept out.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm2::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm2::CONNECTClick);

    auto* right = new QVBoxLayout;
    right->addWidget(RadioGroup1);
    right->addWidget(CheckBox1);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(CONNECT);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

int TForm2::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? -1 : ListBox1->row(selected.front());
}

const PortEntry* TForm2::SelectedEntry() const
{
    const int row = SelectedRow();
    return row >= 0 && row < entries_.size() ? &entries_[row] : nullptr;
}

int TForm2::RowOf(const QString& name) const
{
    for (int row = 0; row < entries_.size(); ++row)
        if (entries_[row].name == name)
            return row;
    return -1;
}

void TForm2::SelectRow(int row)
{
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(row);
    // The view missed the blocked signal; it must still paint the new current row.
    ListBox1->viewport()->update();
}

void TForm2::ShowConnectState()
{
    CONNECT->setText(context_.link->ComPort1.Connected() ? QStringLiteral("DISCONNECT")
                                                         : QStringLiteral("CONNECT"));
}

void TForm2::FitToEntries()
{
    const QFontMetrics metrics = ListBox1->fontMetrics();
    int widest = 0;
    for (const PortEntry& entry : entries_) {
        int width = metrics.horizontalAdvance(entry.name);
        if (!entry.description.isEmpty())
            width += DescriptionGap + metrics.horizontalAdvance(entry.description) + 4;
        widest = std::max(widest, width);
    }
    // Item margins, the frame and room for a scroll bar.
    const int listWidth = widest + 12 + 2 * ListBox1->frameWidth() +
                          ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    ListBox1->setMinimumWidth(std::min(listWidth, 900));
    layout()->activate();
    int width = std::max(DesignSize.width(), layout()->totalMinimumSize().width());
    if (const QScreen* screen = this->screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    ListBox1->setMinimumWidth(0);
    setFixedSize(std::max(width, DesignSize.width()), DesignSize.height());
}

void TForm2::SetPortFromEntry(int row)
{
    context_.link->ComPort1.SetPort(entries_[row].name, entries_[row].location);
}

int TForm2::CheckedRate() const
{
    for (int i = 0; i < 7; ++i)
        if (RadioButton[i]->isChecked())
            return UartRates[i];
    return 0;
}

void TForm2::ApplyCheckedRate()
{
    if (const int rate = CheckedRate())
        context_.link->ComPort1.SetBaudRate(rate);
}

void TForm2::ShowPortRate()
{
    const int rate = context_.link->ComPort1.BaudRate();
    const auto found = std::find(UartRates.begin(), UartRates.end(), rate);
    if (found != UartRates.end()) {
        RadioButton[found - UartRates.begin()]->setChecked(true);
        return;
    }
    // No button for this rate: none is checked (an exclusive group cannot uncheck its last one).
    for (QRadioButton* button : RadioButton) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

QString TForm2::CannotOpenText() const
{
    QString text = QStringLiteral("Cannot open this serial port.");
    const QString reason = context_.link->ComPort1.LastError();
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}

void TForm2::Button1Click()
{
    DeviceLink& link = *context_.link;
    QString saved;
    if (link.ComPort1.Connected()) {
        saved = link.ComPort1.Port();
        link.ComPort1.Close();
    }
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
    }
    entries_ = ScanPorts(sources_);
    for (const PortEntry& entry : entries_) {
        auto* item = new QListWidgetItem(entry.name, ListBox1);
        item->setData(DescriptionRole, entry.description);
        QString tip = entry.location.isEmpty() ? entry.name : entry.location;
        if (!entry.description.isEmpty())
            tip += QStringLiteral("\n") + entry.description;
        item->setToolTip(tip);
    }
    FitToEntries();
    if (!entries_.isEmpty()) {
        SelectRow(0);
        const int row = RowOf(saved);
        if (row >= 0) {
            SelectRow(row);
            SetPortFromEntry(row);
            if (link.ComPort1.Open())
                link.Timer_serial.start();
        }
    }
    if (!saved.isEmpty() && !link.ComPort1.Connected()) {
        ShowConnectState();
        emit PortStateChanged();
    }
    // A closed port's rate is not the user's choice: the checked button (an AUTO detect result)
    // is what the next CONNECT applies.
    if (link.ComPort1.Connected())
        ShowPortRate();
}

void TForm2::ShowDialog()
{
    // Every way in (menu, lamp, a page's offer) comes here or to QuickConnect.
    if (context_.RefusedInLogMode())
        return;
    if (!holdingMainWindow_) {
        holdingMainWindow_ = true;
        HoldDisabled(context_.mainWindow);
    }
    StackAbove(this, context_.mainWindow);
    CentreOn(this, context_.mainWindow);
    const bool connected = context_.link->ComPort1.Connected();
    if (!connected && !keepFoundPort_ && !entries_.isEmpty()) {
        int row = RowOf(QString::fromStdString(context_.settings->values.LAST_COM));
        // With the demo device served, it stands in for a last-used port that is not there.
        if (row < 0 && !sources_.demoLocation.isEmpty())
            row = RowOf(PortSources::DemoName);
        // A row with the focus frame must also be the selected one, or CONNECT finds none.
        SelectRow(row >= 0 ? row : 0);
    }
    if (connected)
        ShowPortRate();
    ShowConnectState();
    show();
    raise();
    activateWindow();
    ListBox1->setFocus();
}

void TForm2::FormClose()
{
    hide();
    if (holdingMainWindow_) {
        holdingMainWindow_ = false;
        ReleaseDisabled(context_.mainWindow);
    }
}

void TForm2::reject()
{
    if (Button3->isEnabled() && isEnabled())
        Button3->click();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // While an exchange runs (AUTO detect, a connect) the dialog stays: closing it would give the
    // main window back in the middle of the exchange.
    if (!isEnabled() || InsideWait())
        return;
    FormClose();
}

void TForm2::CONNECTClick()
{
    DeviceLink& link = *context_.link;
    if (entries_.isEmpty()) {
        MessageDlg(this, QStringLiteral("No serial port exist !"), MsgKind::Error, MsgButtons::Ok);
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
        link.ComPort1.Close();
        link.Timer_serial.stop();
    }
    if (link.ComPort1.Connected()) {
        CONNECT->setText(QStringLiteral("CONNECT"));
        link.StopCanDecoder();
        link.Timer_serial.stop();
        // A port lost during the goodbye frames is closed already; the rest still holds.
        RunExchange([&link] {
            link.WriteRaw(FmsControlFrame);
            link.Pause(300);
            link.WriteRaw(FmsControlFrame);
            link.Pause(300);
        });
        emit Disconnected();
        link.ComPort1.Close();
        link.Timer_serial.stop();
        emit PortStateChanged();
        return;
    }
    link.ComPort1.Close();
    link.Timer_serial.stop();
    CONNECT->setText(QStringLiteral("CONNECT"));
    keepFoundPort_ = false;
    SetPortFromEntry(row);
    ApplyCheckedRate();
    if (!link.ComPort1.Open()) {
        MessageDlg(this, CannotOpenText(), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    link.Timer_serial.start();
    CONNECT->setText(QStringLiteral("DISCONNECT"));
    emit PortStateChanged();
    context_.settings->values.LAST_COM = link.ComPort1.Port().toStdString();
    context_.WriteSettingsFile();
    RunExchange([&link] { link.RestoreFmsMode(); });
}

void TForm2::SwitchPort()
{
    DeviceLink& link = *context_.link;
    const int row = SelectedRow();
    if (!link.ComPort1.Connected() || row < 0)
        return;
    // Already open there: a click on the checked rate or the open port's row changes nothing.
    const int rate = CheckedRate();
    if (entries_[row].name == link.ComPort1.Port() && (rate == 0 || rate == link.ComPort1.BaudRate()))
        return;
    link.ComPort1.Purge();
    link.Timer_serial.stop();
    link.ComPort1.Close();
    SetPortFromEntry(row);
    ApplyCheckedRate();
    Delay(100);
    if (!link.ComPort1.Open()) {
        CONNECT->setText(QStringLiteral("CONNECT"));
        emit PortStateChanged();
        MessageDlg(this, CannotOpenText(), MsgKind::Error, MsgButtons::Ok);
        return;
    }
    link.Timer_serial.start();
    ShowConnectState();
    emit PortStateChanged();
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
    ShowMessage(this, QStringLiteral("Baud rate : %1 bps\r\non port : %2")
                          .arg(link.ComPort1.BaudRate())
                          .arg(link.ComPort1.Port()));
    link.ComPort1.Close();
}

void TForm2::Button2Click()
{
    DeviceLink& link = *context_.link;
    if (entries_.isEmpty()) {
        MessageDlg(this, QStringLiteral("No serial port exist !"), MsgKind::Error, MsgButtons::Ok);
        context_.stop_WaitState();
        return;
    }
    if (MessageDlg(this,
                   QStringLiteral("Searching for FMS interface ...\r\nThis may take a few minutes."),
                   MsgKind::Confirmation, MsgButtons::OkCancel) != MsgResult::Ok)
        return;
    context_.start_WaitState();
    link.ComPort1.Close();
    ShowConnectState();
    emit PortStateChanged();
    // A running pump would take the probes' replies away: hold it for the search.
    const bool pumpWasRunning = link.Timer_serial.isActive();
    link.Timer_serial.stop();
    ScopeExit end([&] {
        if (pumpWasRunning)
            link.Timer_serial.start();
        context_.stop_WaitState();
    });
    int found = 0;
    // A port lost in the middle of a probe ends the search: its message is all the user sees.
    const bool completed = RunExchange([&] {
        for (int row = 0; row < entries_.size() && found == 0; ++row) {
            SetPortFromEntry(row);
            SelectRow(row);
            if (!link.ComPort1.Open())
                continue;
            found = AutoDetectBaudRate(link, [this] { ReportDetectedPort(); });
            link.ComPort1.Close();
            if (found > 0) {
                RadioButton[found - 1]->setChecked(true);
                keepFoundPort_ = true;
            }
        }
    });
    if (completed && found == 0)
        ShowMessage(this, QStringLiteral("No FMS inteface detected !"));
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
    QList<PortEntry> fresh = ScanPorts(sources_, open);
    if (fresh == entries_)
        return;
    entries_ = std::move(fresh);
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
    }
    for (const PortEntry& entry : entries_) {
        auto* item = new QListWidgetItem(entry.name, ListBox1);
        item->setData(DescriptionRole, entry.description);
        QString tip = entry.location.isEmpty() ? entry.name : entry.location;
        if (!entry.description.isEmpty())
            tip += QStringLiteral("\n") + entry.description;
        item->setToolTip(tip);
    }
    FitToEntries();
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
