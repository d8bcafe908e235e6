// The program with its built-in demo device, as a new user meets it: find it, connect, read and
// write its configuration. On a pseudo-terminal, and on the line inside the program that serves it
// where there are none.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/ElidedLabel.h"
#include "app/FileDialogs.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationPrint.h"
#include "config/SettingsPage.h"
#include "config/SettingsPageModel.h"
#include "link/TForm2.h"
#include "sim/DemoDevice.h"
#include "sim/DeviceConfig.h"
#include "support/ProgramTest.h"

namespace tv::test {
namespace {

class DemoDeviceTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartupOptions options = DefaultStartupOptions();
        options.demo = true;
        options.demoInProcess = GetParam();
        options.systemPorts = false;
        Start(options);
        ASSERT_EQ(form1->Demo()->InProcess(), GetParam());
        dialog = form1->Form2();
        page = form1->TabSheet_settings;
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // What the page must show after reading the device's stored configuration.
    DeviceConfiguration ExpectedFromDevice()
    {
        const std::string dump = form1->Demo()->With([](sim::OrvexDevice& device) {
            return sim::FormatDump(device.StoredConfiguration(), device.VersionText());
        });
        DeviceConfiguration config = page->Configuration();
        ApplyConfigurationDump(ParseConfigurationDump(dump), config);
        return config;
    }

    template <typename F>
    auto Device(F f)
    {
        return form1->Demo()->With(f);
    }
    // Waits until the device has restarted after its last "#RESET" and runs its application.
    void WaitForTheRestart(int restartsBefore)
    {
        ASSERT_TRUE(WaitUntil([&] {
            return Device([&](sim::OrvexDevice& d) {
                return d.Restarts() > restartsBefore && d.Mode() == sim::DeviceMode::Fms;
            });
        }));
    }
    int Restarts()
    {
        return Device([](sim::OrvexDevice& d) { return d.Restarts(); });
    }
    // The rate of the line when the device last heard "#CFG"; 0 when it heard none.
    int RateOfTheLastCfg()
    {
        return Device([](sim::OrvexDevice& d) {
            int rate = 0;
            for (const sim::ReceivedChunk& chunk : d.Recording())
                if (chunk.heard && chunk.bytes.find("#CFG") != std::string::npos)
                    rate = chunk.lineSpeed;
            return rate;
        });
    }
    QString StatusText() { return Find<ElidedLabel>(form1.get(), "StatusPanel1")->text(); }

    TForm2* dialog = nullptr;
    SettingsPage* page = nullptr;
};

TEST_P(DemoDeviceTest, IsListedSelectedFoundAndConnectedByTheLamp)
{
    ASSERT_GE(dialog->ListBox1->count(), 1);
    EXPECT_EQ(dialog->ListBox1->item(0)->text(), "DEMO");
    EXPECT_EQ(dialog->ListBox1->currentRow(), 0);
    dialog->ShowDialog();
    EXPECT_EQ(dialog->ListBox1->currentRow(), 0);  // stands in for a last port that is not there

    Click(dialog->Button2);
    EXPECT_EQ(messages.Texts().last(), "Baud rate : 115200 bps\r\non port : DEMO");
    Click(dialog->Button3);

    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    EXPECT_TRUE(form1->Link().ComPort1.Connected());
    EXPECT_EQ(form1->Panel1->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(form1->findChild<QLabel*>("StatusPanel1")->text(), "CONNECTED on DEMO");
}

TEST_P(DemoDeviceTest, GetConfigFillsThePageWithTheDevicesConfiguration)
{
    dialog->QuickConnect();
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    const DeviceConfiguration expected = ExpectedFromDevice();
    Click(page->Button1);
    EXPECT_EQ(page->Configuration(), expected);
    EXPECT_TRUE(page->LabeledEdit7->text().startsWith("ver,"));
    EXPECT_TRUE(page->FrameBox[1]->isChecked());  // the demo's Spreadsheet frame
    EXPECT_TRUE(page->CheckGroup1->isEnabled());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

// Answers the file dialogs with one path.
class OneFile : public FileDialogResponder {
public:
    // Registers itself for as long as it lives and leaves no responder behind, so a test keeps it
    // as a local object until its last file dialog has closed.
    explicit OneFile(QString path) : path_(std::move(path)) { SetFileDialogResponder(this); }
    ~OneFile() override { SetFileDialogResponder(nullptr); }
    QString OpenFile(QWidget*, const FileDialogRequest&) override { return path_; }
    QString SaveFile(QWidget*, const FileDialogRequest&) override { return path_; }
    bool OpenUrl(const QUrl&) override { return true; }

private:
    QString path_;
};

TEST_P(DemoDeviceTest, AnEditedConfigurationSurvivesFileAndDevice)
{
    dialog->QuickConnect();
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    // Edit every kind of control.
    page->FrameBox[3]->click();
    page->RepeatTime[5]->setText("12");
    page->FrameBox[5]->click();
    page->StartDelay[2]->setText("4");
    page->CanRate[2]->setChecked(true);
    page->CheckBox37->setChecked(true);
    page->UartRate[5]->setChecked(true);  // 57600
    page->CheckBox35->setChecked(true);
    page->MaskBox[4]->setChecked(false);
    page->MaskBox[16]->setChecked(false);
    page->LabeledEdit5->setText("1.025000");
    page->LabeledEdit6->setText("0.975000");
    page->LabeledEdit1->setText(";");
    page->LabeledEdit2->setText("[CR]>");
    page->LabeledEdit3->setText("<[CR][LF]");
    const DeviceConfiguration edited = page->Configuration();

    OneFile file(FolderPath() + "/edited.orx");
    Click(page->Button3);
    Click(page->Button5);
    Click(page->Button2);
    EXPECT_EQ(page->Configuration(), edited);

    Click(page->Button4);  // answers Yes to following the new UART rate
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(messages.Texts()[0], "Successfully upload!");
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 57600);

    Click(page->Button5);
    Click(page->Button1);
    DeviceConfiguration expected = edited;
    expected.version = page->LabeledEdit7->text().toStdString();
    EXPECT_EQ(page->Configuration(), expected);
    EXPECT_EQ(messages.Texts().size(), 2) << messages.Texts().join("|").toStdString();
}

// Set config moves the device to another UART rate and the port follows it: from then on that is
// the link's rate, for the port dialog and for the sequences that give the port back.
TEST_P(DemoDeviceTest, AFollowedUartRateIsTheLinksRateFromThenOn)
{
    dialog->QuickConnect();
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    page->UartRate[3]->setChecked(true);  // 19200; the demo device talks at 115200
    int restarts = Restarts();
    Click(page->Button4);  // Yes to following it
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join("|").toStdString();
    ASSERT_EQ(form1->Link().ComPort1.BaudRate(), 19200);
    EXPECT_EQ(dialog->CheckedRate(), 19200);
    WaitForTheRestart(restarts);

    // LOG mode and back.
    CanBusPage* can = form1->TabSheet_can_network;
    ClickTab(1);
    Click(can->start_LOG_mode);
    ASSERT_EQ(can->start_LOG_mode->text(), "DISCONNECT") << messages.Texts().join("|").toStdString();
    TForm5* popup = form1->Form5();
    ASSERT_TRUE(WaitUntil([&] { return !popup->Button1->isHidden(); }));
    Click(popup->Button1);
    restarts = Restarts();
    Click(can->start_LOG_mode);
    ASSERT_EQ(can->start_LOG_mode->text(), "CONNECT");
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 19200);
    EXPECT_EQ(dialog->CheckedRate(), 19200);
    WaitForTheRestart(restarts);

    // The device answers there.
    ClickTab(0);
    messages.shown.clear();
    Device([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(page->Button1);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    EXPECT_TRUE(page->LabeledEdit7->text().startsWith("ver,"));
    EXPECT_EQ(RateOfTheLastCfg(), 19200);
    dialog->ShowDialog();
    EXPECT_EQ(dialog->CheckedRate(), 19200);
}

// A device that refuses the new rate keeps its own: the port is not offered to follow it.
TEST_P(DemoDeviceTest, ARefusedUartRateIsNotOfferedToFollow)
{
    Device([](sim::OrvexDevice& d) { d.Options().reject.insert(sim::ConfigCommand::Sbaud); });
    dialog->QuickConnect();
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    page->UartRate[3]->setChecked(true);  // 19200
    const int restarts = Restarts();
    Click(page->Button4);
    EXPECT_EQ(messages.Texts(),
              QStringList{"ERROR no : 001\r\nThe device refused the new UART rate of 19200 bps "
                          "and keeps its rate of 115200 bps."});
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 115200);
    EXPECT_EQ(dialog->CheckedRate(), 115200);
    EXPECT_EQ(Device([](sim::OrvexDevice& d) { return d.UartRate(); }), 115200);

    WaitForTheRestart(restarts);
    messages.shown.clear();
    Click(page->Button1);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(RateOfTheLastCfg(), 115200);
}

// Connected at a rate where the device does not answer: the connection stands, and the status bar
// says so until the device answers or the link is made again.
TEST_P(DemoDeviceTest, AConnectionWithoutAnAnswerSaysSoInTheStatusBar)
{
    QTest::mouseClick(dialog->RadioButton[2], Qt::LeftButton);  // 9600, the port still closed
    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    EXPECT_EQ(form1->Panel1->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_EQ(StatusText(), "CONNECTED on DEMO - no answer at 9600 bps");
    EXPECT_FALSE(Find<ElidedLabel>(form1.get(), "StatusPanel1")->Elided());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();

    // Disconnected, it is gone; at the device's rate it never comes.
    dialog->CONNECTClick();
    EXPECT_EQ(StatusText(), "NOT CONNECTED");
    QTest::mouseClick(dialog->RadioButton[6], Qt::LeftButton);  // 115200
    dialog->CONNECTClick();
    ASSERT_TRUE(form1->Link().ComPort1.Connected());
    EXPECT_EQ(StatusText(), "CONNECTED on DEMO");

    // The wrong rate again, and a device that hears it after all: its first answer ends the note.
    dialog->CONNECTClick();
    QTest::mouseClick(dialog->RadioButton[2], Qt::LeftButton);
    dialog->CONNECTClick();
    ASSERT_EQ(StatusText(), "CONNECTED on DEMO - no answer at 9600 bps");
    Device([](sim::OrvexDevice& d) { d.Options().strictBaud = false; });
    Click(page->Button1);
    EXPECT_TRUE(page->LabeledEdit7->text().startsWith("ver,"));
    EXPECT_EQ(StatusText(), "CONNECTED on DEMO");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, DemoDeviceTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "InProcess" : "PseudoTerminal";
});

}  // namespace
}  // namespace tv::test
