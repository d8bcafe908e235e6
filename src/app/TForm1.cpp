#include "app/TForm1.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>

#include "BuildSettings.h"
#include "app/ClockLabel.h"
#include "app/ClockText.h"
#include "app/ElidedLabel.h"
#include "app/Messages.h"
#include "app/ProgramSettings.h"
#include "app/Windows.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "config/SettingsPage.h"
#include "fmsmon/LiveValues.h"
#include "fmsmon/OutputPage.h"
#include "fmsmon/TForm6.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "sim/DemoDevice.h"
#include "update/TForm7.h"
#include "update/UpdatePage.h"

namespace tv {

namespace {

const QColor LampRed(255, 0, 0);
const QColor LampGreen(0, 128, 0);
const char* StatusTitle = "ORVEX - Tarnivolator          ";
constexpr int StatusPanel1Width = 250;
constexpr int StatusPanel2Width = 450;

}  // namespace

ConnectionLamp::ConnectionLamp(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFixedSize(50, 24);
    // A child widget does not paint its Window colour by itself; without this, SetColour would
    // have no visible effect.
    setAutoFillBackground(true);
}

void ConnectionLamp::SetColour(const QColor& colour)
{
    // Timer2 sets the colour every second, mostly to the one it has; leaving early saves a palette
    // change and a repaint.
    if (palette().color(QPalette::Window) == colour)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

void ConnectionLamp::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    Q_EMIT DoubleClicked();
}

TForm1::TForm1()
    : settings_(ProgramSettingsFile())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVEX - Tarnivolator"));
    // A bitmap: the desktop's own icon is a drawing, which Qt reads only with a plug-in.
    setWindowIcon(QIcon(QStringLiteral(":/example.orvex_fms.Tarnivolator.png")));
    // The design's size, within the screen: at 120 dpi a 1366 x 768 screen is 1093 x 614 here,
    // and the title bar and the desktop's panel need their share.
    QSize size(940, 712);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));
    resize(size);

    context_.mainWindow = this;
    context_.link = &link_;
    context_.runner = &runner_;
    runner_.StopRefused = [this](std::string_view reason) {
        ShowMessageBox(this, QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())),
                       MsgKind::Warning, MsgButtons::Ok);
    };
    context_.settings = &settings_;
    link_.setParent(this);
    link_.setObjectName(QStringLiteral("DeviceLink"));
    link_.SetOutputRoute(this);

    TpageControl1 = new QTabWidget(this);
    TpageControl1->setObjectName(QStringLiteral("TpageControl1"));
    TabSheet_settings = new SettingsPage(context_);
    TabSheet_can_network = new CanBusPage(context_);
    TabSheet_Output_FMS = new OutputPage(context_);
    TabSheet_update = new UpdatePage(context_);
    link_.SetCanCaptureTimer(&TabSheet_can_network->Decoder().Timer_can_capture);
    TpageControl1->addTab(TabSheet_settings, QStringLiteral("Settings"));
    TpageControl1->addTab(TabSheet_can_network, QStringLiteral("CAN bus input"));
    TpageControl1->addTab(TabSheet_Output_FMS, QStringLiteral("RS232 Output"));
    TpageControl1->addTab(TabSheet_update, QStringLiteral("Update"));
    setCentralWidget(TpageControl1);
    // The output page reads its T frames with the delimiters that the Settings page holds.
    TabSheet_Output_FMS->SetDelimiterSource([this] {
        const DeviceConfiguration config = TabSheet_settings->Configuration();
        return DelimitersFromSettings(config.separator, config.prefix, config.suffix);
    });
    connect(TpageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!programmaticPageChange_)
            TpageControl1Change(index);
    });

    BuildStatusBar();
    BuildMenus();
    // The status bar lays its panels out without asking the window for room: the window is never
    // narrower than the four panels side by side, within the screen.
    int narrowest = statusBar()->minimumSizeHint().width();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        narrowest = std::min(narrowest, screen->availableGeometry().width() - 16);
    setMinimumWidth(narrowest);

    for (auto [timer, name] : {std::pair{&Timer1, "Timer1"}, std::pair{&Timer2, "Timer2"},
                               std::pair{&Timer_startup, "Timer_startup"}}) {
        timer->setParent(this);
        timer->setObjectName(QString::fromLatin1(name));
    }
    Timer1.setInterval(100);
    Timer2.setInterval(1000);
    Timer_startup.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(&Timer_startup, &QTimer::timeout, this, &TForm1::Timer_startupTimer);
    connect(&link_, &DeviceLink::SilenceChanged, this, &TForm1::Timer2Timer);
    endTimer_.setParent(this);
    endTimer_.setInterval(20);
    connect(&endTimer_, &QTimer::timeout, this, &TForm1::TryToEnd);
    connect(&link_, &DeviceLink::PortLost, this, [this](const QString& message) {
        Timer2Timer();
        // Before the box: the page's popup must not hold the main window under it.
        TabSheet_can_network->PortClosed();
        ShowMessageBox(this, message, MsgKind::Error, MsgButtons::Ok);
    });

    FormCreate();
    Timer1.start();
    Timer2.start();
    CentreOn(this, nullptr);
}

TForm1::~TForm1()
{
    // The cover is form3_, which goes away with this window; a box shown later must not reach for
    // it.
    SetBoxCover(nullptr);
    link_.Session.Close();
}

void TForm1::SetDemoDevice(std::unique_ptr<sim::DemoDevice> demo)
{
    demo_ = std::move(demo);
}

void TForm1::AttachForms(std::unique_ptr<TForm2> form2, std::unique_ptr<TForm3> form3,
                         std::unique_ptr<TForm5> form5, std::unique_ptr<TForm6> form6,
                         std::unique_ptr<TForm7> form7)
{
    // From here on the members own the dialogs, and the parameters are null. The pointers handed
    // out below are therefore taken from the members.
    form2_ = std::move(form2);
    form3_ = std::move(form3);
    form5_ = std::move(form5);
    form6_ = std::move(form6);
    form7_ = std::move(form7);
    context_.portDialog = form2_.get();
    connect(this, &TForm1::QuickConnectRequested, form2_.get(), &TForm2::QuickConnect);
    connect(form2_.get(), &TForm2::PortStateChanged, this, [this] {
        Timer2Timer();
        // A port that a rate change, a refresh or AUTO detect could not open again.
        if (!link_.ComPort1.Connected())
            TabSheet_can_network->PortClosed();
    });
    connect(form2_.get(), &TForm2::Disconnected, this, [this] {
        // PortStateChanged leaves the page alone while the port is open; this signal closes it
        // without asking, and also puts the output button back to START.
        TabSheet_can_network->PortClosed();
        TabSheet_Output_FMS->start_fms_output->setText(QStringLiteral("START"));
    });
    TabSheet_Output_FMS->SetThresholdsDialog(form6_.get());
    context_.overlay = form3_.get();
    context_.canState = form5_.get();
    // The link, the runner and the message boxes get the same Form3 as the context, so the overlay
    // an exchange puts up is also the one that steps aside for a box.
    link_.SetOverlay(form3_.get());
    runner_.SetOverlay(form3_.get());
    SetBoxCover(form3_.get());
}

void TForm1::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);

    auto* lampPanel = new QWidget(bar);
    lampPanel->setObjectName(QStringLiteral("StatusPanel0"));
    lampPanel->setFixedWidth(65);
    Panel1 = new ConnectionLamp(lampPanel);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->move((65 - 50) / 2, 0);
    Panel1->SetColour(LampRed);
    lampPanel->setFixedHeight(24);
    bar->addWidget(lampPanel);

    statusPanel1_ = new ElidedLabel(bar);
    statusPanel2_ = new QLabel(bar);
    statusPanel3_ = new ClockLabel(bar);
    const struct {
        QLabel* label;
        const char* name;
        Qt::Alignment alignment;
    } panels[] = {
        {statusPanel1_, "StatusPanel1", Qt::AlignLeft | Qt::AlignVCenter},
        {statusPanel2_, "StatusPanel2", Qt::AlignCenter},
        {statusPanel3_, "StatusPanel3", Qt::AlignRight | Qt::AlignVCenter},
    };
    for (const auto& panel : panels) {
        panel.label->setObjectName(QString::fromLatin1(panel.name));
        panel.label->setAlignment(panel.alignment);
        panel.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    statusPanel1_->setFixedWidth(StatusPanel1Width);
    statusPanel2_->setFixedWidth(StatusPanel2Width);
    // The last panel runs to the window's edge and is never too narrow for the date and the time.
    statusPanel3_->setMinimumWidth(std::max(
        75, statusPanel3_->WidthForDateAndTime(
                QString::fromStdString(ClockPanelText(8888, 88, 88, 88, 88)))));
    bar->addWidget(statusPanel1_);
    bar->addWidget(statusPanel2_);
    bar->addWidget(statusPanel3_, 1);
    statusPanel1_->SetText(QStringLiteral("NOT CONNECTED"));

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* item = popup->addAction(QStringLiteral("COM port settings"));
    item->setObjectName(QStringLiteral("MenuItem11"));
    connect(item, &QAction::triggered, this, &TForm1::MenuItem11Click);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup->popup(Panel1->mapToGlobal(at)); });
    connect(Panel1, &ConnectionLamp::DoubleClicked, this, &TForm1::QuickConnectRequested);
}

void TForm1::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuItem1"));
    QAction* compare = file->addAction(QStringLiteral("Compare with file..."));
    compare->setObjectName(QStringLiteral("MenuCompareWithFile"));
    connect(compare, &QAction::triggered, this, &TForm1::CompareWithFileClick);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("MenuItem3"));
    connect(exit, &QAction::triggered, this, &TForm1::MenuItem3Click);

    QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("MenuItem2"));
    QAction* fmsInterface = settings->addAction(QStringLiteral("&FMS interface"));
    fmsInterface->setObjectName(QStringLiteral("MenuItem12"));
    connect(fmsInterface, &QAction::triggered, this, &TForm1::MenuItem12Click);
    QAction* serialPort = settings->addAction(QStringLiteral("&Serial port"));
    serialPort->setObjectName(QStringLiteral("MenuItem13"));
    connect(serialPort, &QAction::triggered, this, &TForm1::MenuItem13Click);
    alwaysOnTop_ = settings->addAction(QStringLiteral("Always on top"));
    alwaysOnTop_->setObjectName(QStringLiteral("MenuItem6"));
    alwaysOnTop_->setCheckable(true);
    // The handler owns the check mark, as the design's toggle does.
    connect(alwaysOnTop_, &QAction::triggered, this, &TForm1::MenuItem6Click);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    QAction* checkForUpdates = help->addAction(QStringLiteral("Check for &updates"));
    checkForUpdates->setObjectName(QStringLiteral("MenuCheckForUpdates"));
    // The menu item only raises a signal of this window; no check is started in this class.
    connect(checkForUpdates, &QAction::triggered, this, &TForm1::CheckForUpdatesRequested);
}

void TForm1::FormCreate()
{
    statusPanel2_->setText(QString::fromLatin1(StatusTitle) +
                           QString::fromLatin1(build::ProgramVersion));
    SetActivePage(TabSheet_settings);
    // The serial-baud-changed flag and the CAN-state popup flag start cleared with their pages.
    link_.ReplyCaptureActive = false;
    link_.ReplyBuffer.clear();
    link_.ReplyTicksLeft = 0;
    context_.LogModeActive = false;
    TabSheet_can_network->ResetList();
    TabSheet_can_network->CaptureLines.clear();
    filesLeft_ = settings_.StartUp();
    Timer_startup.start();
}

void TForm1::SetActivePage(QWidget* page)
{
    // setCurrentWidget emits currentChanged before it returns, so the flag needs to be set for
    // just this call. It is cleared rather than restored, so calls must not be nested.
    programmaticPageChange_ = true;
    TpageControl1->setCurrentWidget(page);
    programmaticPageChange_ = false;
}

void TForm1::TpageControl1Change(int index)
{
    QWidget* page = TpageControl1->widget(index);
    if (context_.LogModeActive) {
        if (page != TabSheet_can_network) {
            SetActivePage(TabSheet_can_network);
            context_.RefusedInLogMode();
        }
        return;
    }
    link_.ReplyBuffer.clear();
    link_.ComPort1.Purge();
    link_.EndReplyCapture();
    TabSheet_Output_FMS->start_fms_output->setText(QStringLiteral("START"));
    DeviceLink::SetInterval(link_.Timer_serial, 100);
    context_.LogModeActive = false;
    // Qt draws every list double-buffered already.
    if (page == TabSheet_update)
        TabSheet_update->ClearLogAndProgress();
    if (page == TabSheet_Output_FMS && link_.ComPort1.Connected()) {
        RunExchange([this] {
            if (link_.SwitchToFmsMode())
                TabSheet_Output_FMS->start_fms_output->setText(QStringLiteral("STOP"));
        });
    }
}

OutputRoute::State TForm1::OutputState() const
{
    // The page test comes first: a display left running on a page that is not in front counts as
    // OtherPage, not as DisplayRunning.
    if (TpageControl1->currentWidget() != TabSheet_Output_FMS)
        return State::OtherPage;
    return TabSheet_Output_FMS->DisplayRunning() ? State::DisplayRunning : State::DisplayStopped;
}

void TForm1::AppendOutput(std::string_view chunk)
{
    TabSheet_Output_FMS->AppendOutput(chunk);
}

void TForm1::Timer1Timer()
{
    // Takes effect after the quick first tick. The panel shows no seconds, so with 20000 ms a new
    // minute appears at most about 20 seconds late.
    DeviceLink::SetInterval(Timer1, 20000);
    const QDateTime now = QDateTime::currentDateTime();
    statusPanel3_->setText(QString::fromStdString(
        ClockPanelText(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                       now.time().minute())));
}

void TForm1::Timer2Timer()
{
    ElidedLabel* status = statusPanel1_;
    // AUTO detect opens each port to probe it; that is no connection of the user's.
    if (link_.ComPort1.Connected() && !link_.Session.Searching()) {
        Panel1->SetColour(LampGreen);
        QString text = QStringLiteral("CONNECTED on ") + link_.ComPort1.Port();
        // Connected all the same: the user may have the device's rate wrong, or it may be off.
        const int rate = link_.Session.SilentAtRate();
        if (rate > 0)
            text += QStringLiteral(" - no answer at %1 bps").arg(rate);
        status->SetText(text);
        FitConnectionPanel(rate > 0);
    } else {
        Panel1->SetColour(LampRed);
        status->SetText(QStringLiteral("NOT CONNECTED"));
        FitConnectionPanel(false);
    }
}

void TForm1::FitConnectionPanel(bool note)
{
    // The note takes from the title's panel what its title leaves free; the others stay put.
    int extra = 0;
    if (note) {
        const auto room = [](const QLabel* label) {
            return label->width() - label->contentsRect().width() + 2 * label->margin() + 8;
        };
        const int wanted =
            statusPanel1_->fontMetrics().horizontalAdvance(statusPanel1_->text()) +
            room(statusPanel1_);
        const int title = statusPanel2_->fontMetrics().horizontalAdvance(statusPanel2_->text()) +
                          room(statusPanel2_) + 16;
        extra = std::clamp(wanted - StatusPanel1Width, 0, std::max(0, StatusPanel2Width - title));
    }
    statusPanel1_->setFixedWidth(StatusPanel1Width + extra);
    statusPanel2_->setFixedWidth(StatusPanel2Width - extra);
}

void TForm1::Timer_startupTimer()
{
    // Stopping makes the timer fire once. It comes before the signal, because a receiver that
    // opens a box or waits runs the event loop, and the timer could then fire again inside it.
    Timer_startup.stop();
    Q_EMIT StartupWorkDue();
}

void TForm1::MenuItem6Click()
{
    // Qt flips the mark of a checkable action before it emits triggered, so this already is the
    // state the user wants.
    const bool onTop = alwaysOnTop_->isChecked();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing a window flag hides the window in Qt; without this call it would vanish from the
    // screen.
    show();
}

void TForm1::MenuItem11Click()
{
    // Has no effect until AttachForms has put the dialog into the context.
    context_.ShowPortDialog();
}

void TForm1::MenuItem12Click()
{
    // The page guard holds for the menu as for the tabs.
    if (context_.RefusedInLogMode())
        return;
    // Goes past TpageControl1Change, so the purge of the port and the reset of the output button
    // that a click on the tab brings do not take place here.
    SetActivePage(TabSheet_settings);
}

void TForm1::CompareWithFileClick()
{
    // The marks are on the Settings page: it comes to the front, under the page guard.
    if (context_.RefusedInLogMode())
        return;
    SetActivePage(TabSheet_settings);
    TabSheet_settings->CompareWithFileClick();
}

void TForm1::MenuItem13Click()
{
    // The dialog is not modal, so this returns while it is still open and the main window stays
    // usable.
    context_.ShowPortDialog();
}

}  // namespace tv
