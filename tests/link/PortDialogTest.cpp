// The port dialog: connect, disconnect, switch, the last-used port, and the search for the device.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/ProgramContext.h"
#include "link/Delay.h"
#include "link/OperationRunner.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "sim/DemoDevice.h"
#include "support/HeardBytes.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

const std::string Frame(FmsControlFrame);

class PortDialogTest : public ProgramTest {
protected:
    // The program lists these ports and no others.
    void StartWith(const QStringList& ports)
    {
        StartWithPorts(ports);
        dialog = form1->Form2();
    }
    static QString Path(PtyPeer& peer) { return QString::fromStdString(peer.Path()); }
    // Selects a row as the program does, not as a user's click or key (which switch the port).
    void Select(int row)
    {
        const QSignalBlocker quiet(dialog->ListBox1);
        dialog->ListBox1->setCurrentRow(row);
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void ClickRow(int row)
    {
        QListWidget* list = dialog->ListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    QString SettingsText()
    {
        QFile file(FolderPath() + "/Tarnivolator.ini");
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    DeviceLink& link() { return form1->Link(); }
    // A device that hears only its own rate.
    static sim::DeviceOptions StrictAt(int rate)
    {
        sim::DeviceOptions options;
        options.strictBaud = true;
        options.config.uartRate = rate;
        return options;
    }
    // Lists a silent port and then the device's, and connects to the silent one.
    void ConnectSilentBefore(PtyPeer& silent, sim::DemoDevice& device)
    {
        StartWith({Path(silent), QString::fromStdString(device.PortPath())});
        Select(0);
        Click(dialog->CONNECT);
    }

    TForm2* dialog = nullptr;
};

TEST_F(PortDialogTest, LaysOutTheDesignsControls)
{
    StartWith({});
    EXPECT_EQ(dialog->windowTitle(), "Serial port settings");
    EXPECT_EQ(dialog->size(), QSize(388, 238));
    EXPECT_EQ(dialog->GroupBox1->title(), "COM ports");
    EXPECT_EQ(dialog->RadioGroup1->title(), "Baud rate");
    const char* rates[] = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dialog->RadioButton[i]->text(), rates[i]);
    EXPECT_TRUE(dialog->RadioButton[6]->isChecked());
    EXPECT_EQ(dialog->Button1->text(), "&Refresh");
    EXPECT_EQ(dialog->CONNECT->text(), "&CONNECT");
    EXPECT_TRUE(dialog->CONNECT->isDefault());
    EXPECT_TRUE(dialog->CONNECT->font().bold());
    EXPECT_EQ(dialog->Button3->text(), "Close");
    EXPECT_EQ(dialog->CheckBox1->text(), "Handshake");
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_EQ(dialog->Button2->text(), "&AUTO detect");

    dialog->ShowDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(PortDialogTest, ConnectWritesTheLastPortAndRestoresFmsMode)
{
    PtyPeer peer;
    peer.Answer("#FMS\r\n", "FMS Mode\r\n");
    StartWith({Path(peer)});
    dialog->ShowDialog();
    Select(0);
    Click(dialog->CONNECT);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    EXPECT_TRUE(link().Timer_serial.isActive());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    EXPECT_EQ(peer.Received(), "#FMS\r\n");
    EXPECT_TRUE(SettingsText().contains("\r\nLAST_COM=" + Path(peer) + "\r\n"));
    // The lamp follows at once.
    EXPECT_EQ(form1->Panel1->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_TRUE(messages.shown.empty());

    // CONNECT again with the open port selected disconnects.
    Click(dialog->CONNECT);
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_EQ(dialog->CONNECT->text(), "CONNECT");
    EXPECT_EQ(peer.Received(), "#FMS\r\n" + Frame + Frame);
}

TEST_F(PortDialogTest, ConnectToADeviceThatDoesNotConfirmSendsTheWholeRestoreSequence)
{
    PtyPeer peer;
    StartWith({Path(peer)});
    Select(0);
    Click(dialog->CONNECT);
    EXPECT_EQ(peer.Received(), "#FMS\r\n" + Frame + "#CFG\r\n");
}

TEST_F(PortDialogTest, SwitchingPortsByListClickAndByConnect)
{
    PtyPeer first, second;
    StartWith({Path(first), Path(second)});
    Select(0);
    Click(dialog->CONNECT);
    const QString before = SettingsText();
    const std::string firstHeard = first.Received();

    // A click on another port while connected moves the link without a restore sequence and
    // without remembering the port.
    ClickRow(1);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), Path(second));
    EXPECT_EQ(second.Received(), "");
    EXPECT_EQ(SettingsText(), before);
    link().SendDeviceCommand("#CFG");
    ASSERT_TRUE(WaitUntil([&] { return second.Received() == "#CFG\r\n"; }));
    EXPECT_EQ(first.Received(), firstHeard);

    // CONNECT with the other port selected closes the open one and connects the selected one.
    Select(0);
    Click(dialog->CONNECT);
    EXPECT_EQ(link().ComPort1.Port(), Path(first));
    EXPECT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    EXPECT_TRUE(SettingsText().contains("\r\nLAST_COM=" + Path(first) + "\r\n"));
}

TEST_F(PortDialogTest, RateChangesWhileConnectedApplyAtOnce)
{
    PtyPeer peer;
    peer.Answer("#FMS\r\n", "FMS Mode\r\n");
    StartWith({Path(peer)});
    Select(0);
    QTest::mouseClick(dialog->RadioButton[1], Qt::LeftButton);  // 4800, still closed
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    Click(dialog->CONNECT);
    EXPECT_EQ(link().ComPort1.BaudRate(), 4800);
    ASSERT_TRUE(WaitUntil([&] { return peer.With([](ScriptedDevice& d) { return d.speed; }) == 4800; }));
    QTest::mouseClick(dialog->RadioButton[3], Qt::LeftButton);  // 19200
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
    ASSERT_TRUE(WaitUntil([&] { return peer.With([](ScriptedDevice& d) { return d.speed; }) == 19200; }));
}

TEST_F(PortDialogTest, RefreshWhileConnectedEndsConnectedToTheSamePort)
{
    PtyPeer first, second;
    StartWith({Path(first), Path(second)});
    Select(1);
    Click(dialog->CONNECT);
    Click(dialog->Button1);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), Path(second));
    EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
    EXPECT_TRUE(link().Timer_serial.isActive());
}

TEST_F(PortDialogTest, ShowingSelectsTheLastUsedPort)
{
    PtyPeer first, second;
    StartWith({Path(first), Path(second)});
    form1->Settings().values.LAST_COM = Path(second).toStdString();
    dialog->ShowDialog();
    EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
    // A last-used port that is not listed: the first row, selected as well as current, so that
    // CONNECT connects the row the user sees framed.
    form1->Settings().values.LAST_COM = "COM42";
    dialog->ShowDialog();
    ASSERT_EQ(dialog->ListBox1->selectedItems().size(), 1);
    EXPECT_EQ(dialog->ListBox1->row(dialog->ListBox1->selectedItems().front()), 0);
    EXPECT_EQ(dialog->ListBox1->currentRow(), 0);
    Click(dialog->CONNECT);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(link().ComPort1.Port(), Path(first));
}

TEST_F(PortDialogTest, LampDoubleClickConnectsToTheLastPortOrTheFirst)
{
    PtyPeer first, second;
    StartWith({Path(first), Path(second)});
    form1->Settings().values.LAST_COM = Path(second).toStdString();
    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    EXPECT_EQ(link().ComPort1.Port(), Path(second));
    EXPECT_TRUE(link().ComPort1.Connected());
    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);  // connected: disconnects
    EXPECT_FALSE(link().ComPort1.Connected());

    form1->Settings().values.LAST_COM = "COM42";
    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    EXPECT_EQ(link().ComPort1.Port(), Path(first));
}

TEST_F(PortDialogTest, MessagesForNoPortsAndNoSelection)
{
    StartWith({});
    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    Click(dialog->Button2);
    EXPECT_EQ(messages.Texts(), QStringList({"No serial port exist !", "No serial port exist !"}));
    EXPECT_EQ(messages.shown[0].source, MsgSource::Dialog);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);

    PtyPeer peer;
    messages.shown.clear();
    StartWith({Path(peer)});
    dialog->ListBox1->clearSelection();
    Click(dialog->CONNECT);
    EXPECT_EQ(messages.Texts(), QStringList{"no COM port selected"});
}

TEST_F(PortDialogTest, APortThatCannotBeOpenedSaysWhy)
{
    // Root is never refused a terminal, so "busy" is a path that is no terminal at all.
    QFile notATerminal(FolderPath() + "/not-a-port");
    ASSERT_TRUE(notATerminal.open(QIODevice::WriteOnly));
    notATerminal.close();
    StartWith({notATerminal.fileName(), FolderPath() + "/gone"});
    Select(0);
    Click(dialog->CONNECT);
    Select(1);
    Click(dialog->CONNECT);
    EXPECT_EQ(messages.Texts(),
              QStringList({"Cannot open this serial port.\r\nInappropriate ioctl for device",
                           "Cannot open this serial port.\r\nThe port does not exist (was the "
                           "adapter unplugged?)."}));
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_EQ(dialog->CONNECT->text(), "CONNECT");
    EXPECT_FALSE(SettingsText().contains("not-a-port"));
}

TEST_F(PortDialogTest, HandshakeSurvivesReopening)
{
    PtyPeer peer;
    StartWith({Path(peer)});
    dialog->CheckBox1->setChecked(true);
    EXPECT_TRUE(link().ComPort1.HardwareFlowControl());
    Select(0);
    Click(dialog->CONNECT);
    Click(dialog->CONNECT);
    EXPECT_TRUE(link().ComPort1.HardwareFlowControl());
    dialog->CheckBox1->setChecked(false);
    EXPECT_FALSE(link().ComPort1.HardwareFlowControl());
}

TEST_F(PortDialogTest, AutoDetectFindsADeviceAt19200)
{
    PtyPeer silent;
    sim::DemoDevice device(StrictAt(19200));
    const QString devicePath = QString::fromStdString(device.PortPath());
    // Connected elsewhere before the search: the pump must not steal the probe's reply.
    ConnectSilentBefore(silent, device);
    messages.shown.clear();
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });

    Click(dialog->Button2);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text,
              "Searching for FMS interface ...\r\nThis may take a few minutes.");
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(messages.shown[1].text, "Baud rate : 19200 bps\r\non port : " + devicePath);
    EXPECT_EQ(messages.shown[1].source, MsgSource::Plain);
    EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
    EXPECT_TRUE(dialog->RadioButton[3]->isChecked());
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    EXPECT_TRUE(link().Timer_serial.isActive());  // given back as it was found
    EXPECT_FALSE(form1->Form3()->isVisible());
    // The button says what it will do, and the found port and rate survive closing and reopening
    // the dialog.
    EXPECT_EQ(dialog->CONNECT->text(), "CONNECT");
    Click(dialog->Button3);
    dialog->ShowDialog();
    EXPECT_TRUE(dialog->RadioButton[3]->isChecked());
    EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
    // The device heard the probes of the three slower rates as noise, and the exit frame and
    // "#CFG" at its own; then "#FMS", which took it out of configuration mode again.
    const std::string heard = device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
    std::string fourProbes;
    for (int rate = 0; rate < 4; ++rate)
        fourProbes += Frame + "#CFG\r\n";
    EXPECT_EQ(heard, fourProbes + "#FMS\r\n");
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Fms);

    // The user then connects with the found port and rate.
    Click(dialog->CONNECT);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
}

// A device left streaming in LOG mode (a capture or a window killed while connected) hears only
// the exit frame; the search sends it at every rate before the probe.
TEST_F(PortDialogTest, AutoDetectFindsADeviceLeftInLogMode)
{
    sim::DeviceOptions options;
    options.config.uartRate = 19200;
    sim::DemoDevice device(options);
    const QString devicePath = QString::fromStdString(device.PortPath());
    device.With([](sim::OrvexDevice& d) {
        d.Receive("#LOG\r\n", sim::Clock::now());
        d.Options().strictBaud = true;
        d.ClearRecording();
    });
    ASSERT_EQ(device.With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Log);
    StartWith({devicePath});

    Click(dialog->Button2);
    ASSERT_EQ(messages.shown.size(), 2u) << messages.Texts().join(" | ").toStdString();
    EXPECT_EQ(messages.shown[1].text, "Baud rate : 19200 bps\r\non port : " + devicePath);
    EXPECT_EQ(messages.shown[1].source, MsgSource::Plain);
    EXPECT_TRUE(dialog->RadioButton[3]->isChecked());
    EXPECT_FALSE(link().ComPort1.Connected());
    // At its own rate the device heard the exit frame, then the probe, then the way back to FMS
    // Mode: the bytes of the command line's detect.
    const std::string heard =
        device.With([](sim::OrvexDevice& d) { return HeardAtItsRate(d); });
    EXPECT_EQ(heard, Frame + "#CFG\r\n#FMS\r\n");
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Fms);
}

TEST_F(PortDialogTest, AutoDetectWithoutADevice)
{
    PtyPeer silent;
    StartWith({Path(silent)});
    Click(dialog->Button2);
    EXPECT_EQ(messages.Texts().last(), "No FMS inteface detected !");
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    std::string sevenProbes;
    for (int rate = 0; rate < 7; ++rate)
        sevenProbes += Frame + "#CFG\r\n";
    EXPECT_EQ(silent.Received(), sevenProbes);

    messages.Queue(MsgResult::Cancel);
    const std::string before = silent.Received();
    Click(dialog->Button2);
    EXPECT_EQ(silent.Received(), before);
}

// The search says where it is, and the user's Stop ends it at once: the port it was probing
// closed, the ports after it never touched, the window usable, one message.
TEST_F(PortDialogTest, AutoDetectShowsWhereItIsAndStopsAtTheUsersStop)
{
    PtyPeer first;
    PtyPeer second;
    StartWith({Path(first), Path(second)});
    QString progress;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QPushButton* stop = form1->Form3()->StopButton;
        if (first.Received().find("#CFG\r\n") == std::string::npos || !stop->isVisible())
            return;
        watch.stop();
        progress = form1->Form3()->ProgressLine->text();
        Click(stop);
    });
    watch.start();
    Click(dialog->Button2);
    EXPECT_EQ(progress, "Port 1 of 2 (" + Path(first) + "), 2400 bps");
    EXPECT_EQ(messages.Texts(), (QStringList{"Searching for FMS interface ...\r\nThis may take a "
                                             "few minutes.",
                                             "AUTO detect was stopped by the user."}));
    EXPECT_EQ(first.Received(), Frame + "#CFG\r\n");
    EXPECT_EQ(second.Received(), "");
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_FALSE(form1->Context().runner->Running());
}

// What the status bar and CONNECT say at one moment of a search.
struct Shown {
    bool portOpen;
    QString status;
    QString connect;
    QColor lamp;
};

// Records what the main window shows while the search's box of the found port is up.
class ShownAtBox : public ScriptedMessages {
public:
    explicit ShownAtBox(std::function<void()> sample) : sample_(std::move(sample)) {}
    MsgResult Answer(QWidget* owner, const Message& message) override
    {
        if (message.text.startsWith("Baud rate : "))
            sample_();
        return ScriptedMessages::Answer(owner, message);
    }

private:
    std::function<void()> sample_;
};

// Each probe opens a port, but the search connects nothing: neither the status bar nor CONNECT
// may claim a connection while it runs; after it they show the closed port.
TEST_F(PortDialogTest, AutoDetectClaimsNoConnectionWhileItProbes)
{
    PtyPeer silent;
    sim::DemoDevice device(StrictAt(19200));
    const QString devicePath = QString::fromStdString(device.PortPath());
    ConnectSilentBefore(silent, device);
    ASSERT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    auto* status = Find<QLabel>(form1.get(), "StatusPanel1");
    // The status bar kept current all the time, not once a second.
    form1->Timer2.setInterval(1);

    std::vector<Shown> shown;
    const auto sample = [&] {
        shown.push_back({link().ComPort1.Connected(), status->text(), dialog->CONNECT->text(),
                         form1->Panel1->palette().color(QPalette::Window)});
    };
    ShownAtBox box(sample);
    // Sampled as each probe's "#CFG" arrives: the port has been open for its first pause.
    const auto probesHeard = [&] {
        const std::string heard =
            silent.Received() + device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
        std::size_t count = 0;
        for (std::size_t at = heard.find("#CFG"); at != std::string::npos;
             at = heard.find("#CFG", at + 1))
            ++count;
        return count;
    };
    // The connect's own restore asked the silent port too.
    std::size_t probes = probesHeard();
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (const std::size_t count = probesHeard(); count > probes) {
            probes = count;
            sample();
        }
    });
    watch.start();
    Click(dialog->Button2);
    watch.stop();

    ASSERT_EQ(box.Texts().size(), 2);
    EXPECT_EQ(box.Texts()[1], "Baud rate : 19200 bps\r\non port : " + devicePath);
    // Seven probes on the silent port, four on the device's, and the box of the found port.
    ASSERT_EQ(shown.size(), 12u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown[i].portOpen);
        EXPECT_EQ(shown[i].status, "NOT CONNECTED");
        EXPECT_EQ(shown[i].connect, "CONNECT");
        EXPECT_EQ(shown[i].lamp, QColor(255, 0, 0));
    }
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_EQ(status->text(), "NOT CONNECTED");
    EXPECT_EQ(dialog->CONNECT->text(), "CONNECT");

    // The user's own connect is shown as ever.
    Click(dialog->CONNECT);
    ASSERT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    ASSERT_TRUE(WaitUntil([&] { return status->text() == "CONNECTED on " + devicePath; }));
    EXPECT_EQ(form1->Panel1->palette().color(QPalette::Window), QColor(0, 128, 0));
}

TEST_F(PortDialogTest, ConnectCaptionFollowsALostPort)
{
    PtyPeer peer;
    StartWith({Path(peer)});
    dialog->ShowDialog();
    Click(dialog->CONNECT);
    EXPECT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    peer.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !link().ComPort1.Connected(); }));
    EXPECT_EQ(dialog->CONNECT->text(), "CONNECT");
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(PortDialogTest, TheDialogHoldsTheMainWindowThroughItsExchanges)
{
    sim::DeviceOptions options;
    options.config.uartRate = 2400;  // found by the first probe
    options.config.repeat = {};      // no frame on the slow line holds up its answers
    sim::DemoDevice device(options);
    StartWith({QString::fromStdString(device.PortPath())});
    dialog->ShowDialog();
    EXPECT_FALSE(form1->isEnabled());

    // CONNECT runs the restore sequence behind the overlay; the dialog is still open afterwards.
    Click(dialog->CONNECT);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    // A device that confirms "#FMS" late is reset by the restore; AUTO detect starts once it runs
    // again, or its first probe would find it booting.
    ASSERT_TRUE(WaitUntil([&] { return device.With(BackFromTheRestore); }));

    // The window manager's close button during AUTO detect is refused.
    bool closeRefused = false;
    bool mainDisabledDuring = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!form1->Context().runner->Running())
            return;
        during.stop();
        closeRefused = !dialog->close() && dialog->isVisible();
        QTest::keyClick(dialog, Qt::Key_Escape);
        closeRefused = closeRefused && dialog->isVisible();
        mainDisabledDuring = !form1->isEnabled();
    });
    during.start(5);
    Click(dialog->Button2);
    during.stop();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(mainDisabledDuring);
    EXPECT_EQ(messages.Texts().last(), "Baud rate : 2400 bps\r\non port : " +
                                           QString::fromStdString(device.PortPath()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_FALSE(form1->isEnabled());
    Click(dialog->Button3);
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(PortDialogTest, AutoDetectEndsWhenThePortIsLost)
{
    PtyPeer peer;
    StartWith({Path(peer)});
    peer.UnplugOnHearing("#CFG\r\n");
    Click(dialog->Button2);
    // The confirmation, then the loss: no "No FMS inteface detected !" after it.
    ASSERT_EQ(messages.shown.size(), 2u) << messages.Texts().join(" | ").toStdString();
    EXPECT_TRUE(messages.shown[1].text.contains("is no longer available"));
    EXPECT_EQ(peer.Received(), Frame + "#CFG\r\n");
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
}

TEST_F(PortDialogTest, KeyboardUse)
{
    PtyPeer first, second;
    StartWith({Path(first), Path(second)});
    dialog->ShowDialog();

    // Enter in the list and Enter on a rate button press CONNECT, the default button.
    QTest::keyClick(dialog->ListBox1, Qt::Key_Return);
    ASSERT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), Path(first));
    Click(dialog->CONNECT);
    ASSERT_FALSE(link().ComPort1.Connected());
    QTest::keyClick(dialog->RadioButton[6], Qt::Key_Return);
    EXPECT_TRUE(link().ComPort1.Connected());

    // The arrow keys move the open port as a click does.
    QTest::keyClick(dialog->ListBox1, Qt::Key_Down);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), Path(second));
}

TEST_F(PortDialogTest, ChoosingWhatIsAlreadyOpenKeepsThePort)
{
    PtyPeer peer;
    StartWith({Path(peer)});
    dialog->ShowDialog();
    Select(0);
    Click(dialog->CONNECT);
    ASSERT_TRUE(link().ComPort1.Connected());
    QSignalSpy reopened(dialog, &TForm2::PortStateChanged);
    QTest::mouseClick(dialog->RadioButton[6], Qt::LeftButton);  // the checked rate
    ClickRow(0);                                                 // the open port
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_TRUE(link().ComPort1.Connected());
}

TEST_F(PortDialogTest, LongPortNamesAndDescriptionsAreReadable)
{
    const QString longPath = "/dev/serial/by-id/usb-Adapter_Maker_USB-Serial_Converter_with_a_long_name-"
                             "if00-port0";
    StartupOptions options = DefaultStartupOptions();
    options.systemPorts = false;
    options.demo = true;
    options.ports = {longPath};
    Start(options);
    dialog = form1->Form2();
    dialog->ShowDialog();
    QListWidget* list = dialog->ListBox1;
    const QFontMetrics metrics = list->fontMetrics();
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        const PortEntry& entry = dialog->Entries()[row];
        int width = metrics.horizontalAdvance(entry.name);
        if (!entry.description.isEmpty())
            width += 14 + metrics.horizontalAdvance(entry.description);
        EXPECT_LE(width, list->viewport()->width()) << entry.name.toStdString();
        EXPECT_TRUE(list->item(row)->toolTip().contains(entry.location));
        EXPECT_TRUE(list->item(row)->toolTip().contains(entry.description));
    }
    EXPECT_GT(dialog->width(), 388);
}

}  // namespace
}  // namespace tv::test
