// The port dialog: connect, disconnect, switch, the last-used port, and the search for the device.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "link/Delay.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "sim/DemoDevice.h"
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
        StartupOptions options = DefaultStartupOptions();
        options.systemPorts = false;
        options.ports = ports;
        Start(options);
        dialog = form1->Form2();
    }
    static QString Path(PtyPeer& peer) { return QString::fromStdString(peer.Path()); }
    void Select(int row) { dialog->ListBox1->setCurrentRow(row); }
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
    form1->Settings().values.LAST_COM = "COM42";
    dialog->ShowDialog();
    EXPECT_TRUE(dialog->ListBox1->selectedItems().isEmpty());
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
    sim::DeviceOptions options;
    options.strictBaud = true;
    options.config.uartRate = 19200;
    sim::DemoDevice device(options);
    const QString devicePath = QString::fromStdString(device.PortPath());
    StartWith({Path(silent), devicePath});
    // Connected elsewhere before the search: the pump must not steal the probe's reply.
    Select(0);
    Click(dialog->CONNECT);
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
    // The device heard the probes of the three slower rates as noise, and "#CFG" at its own.
    const std::string heard = device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
    EXPECT_EQ(heard, "#CFG\r\n#CFG\r\n#CFG\r\n#CFG\r\n");

    // The user then connects with the found port and rate.
    Click(dialog->CONNECT);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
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
        sevenProbes += "#CFG\r\n";
    EXPECT_EQ(silent.Received(), sevenProbes);

    messages.Queue(MsgResult::Cancel);
    const std::string before = silent.Received();
    Click(dialog->Button2);
    EXPECT_EQ(silent.Received(), before);
}

}  // namespace
}  // namespace tv::test
