// The Settings page as the user meets it: its rules through real control events, "Get config",
// "Set config" and configuration files, against a device on a real serial port.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/FileDialogs.h"
#include "config/ConfigurationDump.h"
#include "config/ConfigurationPrint.h"
#include "config/SettingsPage.h"
#include "config/SettingsPageModel.h"
#include "link/Delay.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

// The values differ from those of a new page in most places, so a line that was not applied is
// noticed. Mask 0000FF01 ticks bits 0 and 8 to 15, and the repeat times tick frames 1, 3 and 10.
const std::string Dump =
    "ver,ORVEX FMS HW2.1 SW1.4_v3.4.44-sha7c1d2e0\r\n"
    "sbaud,19200,1\r\n"
    "cbaud,1000000,0\r\n"
    "sint,5,0,1,0,0,0,0,0,0,2\r\n"
    "soff,1,2,3,4,5,6,7,8,9,10\r\n"
    "mask,0000FF01\r\n"
    "calib,1.030000,0.980000\r\n"
    "spt,[;]\r\n"
    "pfx,[NULL]\r\n"
    "sfx,[CR][LF]\r\n";

// Starts the whole program with the scripted device's path as the one port on offer. The port
// stays closed until a test calls Connect, which lets the same fixture cover the page without a
// device. The page belongs to the main form and is only borrowed here.
class SettingsPageTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartWithPorts({QString::fromStdString(peer.Path())});
        page = form1->TabSheet_settings;
    }
    void Connect() { OpenPort(QString::fromStdString(peer.Path())); }
    // Return ends the editing, and that is what runs the field's editing rule. Typing alone
    // reaches only rules that follow each change of text.
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // What the page shows must be what the model of the page's rules gives.
    static DeviceConfiguration Expected(const std::string& text)
    {
        // The model starts from the same state as a new page, so the result fits only a page on
        // which nothing else was changed before the dump.
        DeviceConfiguration config = StartupConfiguration();
        ApplyConfigurationDump(ParseConfigurationDump(text), config);
        return config;
    }

    PtyPeer peer;
    SettingsPage* page = nullptr;
};

TEST_F(SettingsPageTest, StartsAsDesigned)
{
    EXPECT_EQ(page->Configuration(), StartupConfiguration());
    // No frame is ticked at the start, and the mask group needs frame 1 or frame 2.
    EXPECT_FALSE(page->CheckGroup1->isEnabled());
    EXPECT_FALSE(page->FrameBox[8]->isEnabled());
    EXPECT_FALSE(page->RepeatTime[8]->isEnabled());
    EXPECT_FALSE(page->StartDelay[8]->isEnabled());
    // These seven boxes are out of the user's reach but stay checked, and their bits still go to
    // the device: a default upload sends 00FFFFFF, all 24 bits set.
    for (int bit = 17; bit < 24; ++bit) {
        // isVisibleTo asks whether the box would show if the page did, so the answer does not
        // depend on which tab is in front.
        EXPECT_FALSE(page->MaskBox[bit]->isVisibleTo(page)) << bit;
        EXPECT_FALSE(page->MaskBox[bit]->isEnabled()) << bit;
        EXPECT_TRUE(page->MaskBox[bit]->isChecked()) << bit;
    }
    EXPECT_TRUE(page->LabeledEdit7->isReadOnly());
    EXPECT_EQ(page->GroupBox3->toolTip(),
              "Serial frame repeat interval:\r\nSet the repeat time interval to X seconds\r\nfor the "
              "corresponding frame . ");
    EXPECT_TRUE(page->FrameBox[2]->toolTip().startsWith(
        "The T1 frame contains the instant values: \r\n(Firmware version 3.4.44)\r\n[Prefix]T1,\r\n"
        "Speed (Km/h),\r\n"));
    EXPECT_TRUE(page->FrameBox[2]->toolTip().endsWith("\r\nFuel Type\r\n[Suffix]"));
    EXPECT_EQ(page->FrameBox[8]->toolTip(), "");
}

TEST_F(SettingsPageTest, RulesRunOnTheUsersEdits)
{
    // Ticking "Readable table" with "0" gives it "2" and enables the mask group.
    page->FrameBox[0]->click();
    EXPECT_EQ(page->RepeatTime[0]->text(), "2");
    EXPECT_TRUE(page->CheckGroup1->isEnabled());
    page->FrameBox[1]->click();
    // Each frame has its own default time: "2" for the first, "5" for the second, "10" for the
    // third below.
    EXPECT_EQ(page->RepeatTime[1]->text(), "5");
    page->FrameBox[0]->click();  // unticked: "0", the group stays on for the Spreadsheet
    EXPECT_EQ(page->RepeatTime[0]->text(), "0");
    EXPECT_TRUE(page->CheckGroup1->isEnabled());
    page->FrameBox[1]->click();
    EXPECT_FALSE(page->CheckGroup1->isEnabled());

    page->RepeatTime[2]->setText("abc");  // a program's change runs no editing rule
    page->FrameBox[2]->click();
    EXPECT_EQ(page->RepeatTime[2]->text(), "10");

    Type(page->RepeatTime[3], "007");
    EXPECT_EQ(page->RepeatTime[3]->text(), "7");
    EXPECT_TRUE(page->FrameBox[3]->isChecked());
    Type(page->RepeatTime[3], "-3");  // unticks, and the frame rule sets "0"
    EXPECT_EQ(page->RepeatTime[3]->text(), "0");
    EXPECT_FALSE(page->FrameBox[3]->isChecked());
    Type(page->RepeatTime[4], "-3");  // next to an unticked box too
    EXPECT_EQ(page->RepeatTime[4]->text(), "0");

    // The trailer frame's repeat time ticks its frame while typing; emptied, it shows "0".
    QTest::keyClick(page->RepeatTime[9], Qt::Key_End);
    QTest::keyClicks(page->RepeatTime[9], "4");
    EXPECT_EQ(page->RepeatTime[9]->text(), "4");
    EXPECT_TRUE(page->FrameBox[9]->isChecked());
    // No Return is pressed here, so what follows comes from the rule on text changes alone.
    QTest::keyClick(page->RepeatTime[9], Qt::Key_Backspace);
    EXPECT_EQ(page->RepeatTime[9]->text(), "0");
    EXPECT_TRUE(page->FrameBox[9]->isChecked());  // this rule never unticks

    // A delay that does not start as a number becomes "0"; the digit after the "x" is not picked
    // out.
    Type(page->StartDelay[0], "x1");
    EXPECT_EQ(page->StartDelay[0]->text(), "0");

    // Too long a separator is cut to its first character with a message, while an empty one turns
    // into a comma silently.
    Type(page->LabeledEdit1, ";;");
    EXPECT_EQ(page->LabeledEdit1->text(), ";");
    Type(page->LabeledEdit1, "");
    EXPECT_EQ(page->LabeledEdit1->text(), ",");
    Type(page->LabeledEdit5, "0.5");
    EXPECT_EQ(page->LabeledEdit5->text(), "0.500000");
    // A value above the range falls back to 1.000000 with a message, not to the nearest limit.
    Type(page->LabeledEdit6, "2");
    EXPECT_EQ(page->LabeledEdit6->text(), "1.000000");
    // This lies just above 1.999999 but rounds to it at six decimals, so it is taken without a
    // message.
    Type(page->LabeledEdit6, "1.9999994");
    EXPECT_EQ(page->LabeledEdit6->text(), "1.999999");
    // Two messages for the whole test: the emptied separator, the odd times and the rounded
    // coefficient must add none.
    EXPECT_EQ(messages.Texts(),
              QStringList({"Only one character in field separator ",
                           "Calibration coefficients is between 0.000001 .. 1.999999"}));
}

TEST_F(SettingsPageTest, DefaultConfigurationAfterEveryFrameOn)
{
    const std::string allOn = "sint,1,2,3,4,5,6,7,8,9,10\r\ncbaud,500000,1\r\nmask,00000000\r\n";
    page->ApplyConfiguration(ParseConfigurationDump(allOn));
    // Page and model must agree before the click, or the comparison after it would say nothing
    // about the button.
    ASSERT_EQ(page->Configuration(), Expected(allOn));
    Click(page->Button5);
    EXPECT_EQ(page->Configuration(), DefaultConfiguration());
    EXPECT_TRUE(page->CheckGroup1->isEnabled());
    // Index 5 of the CAN rates is 250000, the default; the dump had chosen 500000.
    EXPECT_TRUE(page->CanRate[5]->isChecked());
}

TEST_F(SettingsPageTest, GetConfigReadsADumpThatArrivesInPiecesOverSeconds)
{
    Connect();
    // The dump's end comes seven seconds after "#CFG": the growing waits still catch it.
    peer.Send(Dump.substr(0, 30), 600);
    // The cuts fall inside lines on purpose: the first piece ends within the version at "v3.4",
    // the second after "sint,5,0,1,0". All pieces are queued before the click, because Click
    // returns only when the exchange is over.
    peer.Send(Dump.substr(30, 60), 2500);
    peer.Send(Dump.substr(90, Dump.size() - 90 - 16), 5000);
    // The last 16 bytes are the line end of the prefix line and the whole suffix line, so until
    // they arrive the dump has no suffix line at all.
    peer.Send(Dump.substr(Dump.size() - 16), 7000);
    Click(page->Button1);
    // One request is enough: the slow answer must not make the page ask again, as it does with a
    // silent device.
    EXPECT_EQ(peer.Received(), "#CFG\r\n");
    EXPECT_EQ(page->Configuration(), Expected(Dump));
    EXPECT_EQ(page->LabeledEdit7->text(), "ver,ORVEX FMS HW2.1 SW1.4_v3.4.44-sha7c1d2e0");
    EXPECT_TRUE(page->CheckBox35->isChecked());
    EXPECT_TRUE(page->UartRate[3]->isChecked());
    EXPECT_TRUE(page->CanRate[7]->isChecked());
    EXPECT_TRUE(page->FrameBox[0]->isChecked());
    EXPECT_TRUE(page->FrameBox[2]->isChecked());
    EXPECT_TRUE(page->FrameBox[9]->isChecked());
    EXPECT_FALSE(page->FrameBox[1]->isChecked());
    EXPECT_TRUE(messages.shown.empty());
    // Reading switches the reply capture off again, unlike an upload, which leaves it on.
    EXPECT_FALSE(form1->Link().ReplyCaptureActive);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(SettingsPageTest, GetConfigNamesTheLinesItCouldNotRead)
{
    Connect();
    // Three lines are broken in different ways: too few repeat times with one that is no number, a
    // single calibration value, and a separator without brackets. The version and the empty suffix
    // are readable.
    peer.Answer("#CFG\r\n", "ver,X_v1-sha1\r\nsint,5,0,x\r\ncalib,1.5\r\nspt,;\r\nsfx,\r\n", 50);
    // The broken line stops before the fourth time. A "9" there shows whether missing values would
    // be filled in with "0".
    page->RepeatTime[3]->setText("9");
    Click(page->Button1);
    // The lines named left unchanged are: none of their values is set.
    EXPECT_EQ(page->RepeatTime[0]->text(), "0");
    EXPECT_EQ(page->RepeatTime[3]->text(), "9");
    EXPECT_EQ(page->LabeledEdit5->text(), "1.000000");
    EXPECT_EQ(page->LabeledEdit6->text(), "1.000000");
    EXPECT_EQ(page->LabeledEdit1->text(), ",");
    // All unreadable lines share one warning.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    for (const char* line : {"sint,5,0,x", "calib,1.5", "spt,;"})
        EXPECT_TRUE(messages.shown[0].text.contains(line)) << messages.shown[0].text.toStdString();
    EXPECT_FALSE(form1->Link().ReplyCaptureActive);
    EXPECT_FALSE(form1->Form3()->isVisible());
}

// Every read starts with Handshake and AutoBaud unchecked: a dump without their lines leaves
// them so.
TEST_F(SettingsPageTest, GetConfigUnchecksHandshakeAndAutoBaudFirst)
{
    Connect();
    page->CheckBox35->setChecked(true);
    page->CheckBox37->setChecked(true);
    peer.Answer("#CFG\r\n", "ver,X_v1-sha1\r\nsint,5,0,0,0,0,0,0,0,0,0\r\nsfx,\r\n", 50);
    Click(page->Button1);
    EXPECT_EQ(page->RepeatTime[0]->text(), "5");
    EXPECT_FALSE(page->CheckBox35->isChecked());
    EXPECT_FALSE(page->CheckBox37->isChecked());
    // A line the dump does not have is no error; only lines that are there and cannot be read are
    // reported.
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

TEST_F(SettingsPageTest, GetConfigFromASilentDevice)
{
    Connect();
    // Differs from the starting "0", so a reset of the page after the failed read would be seen.
    page->RepeatTime[0]->setText("3");
    Click(page->Button1);
    // The request goes out three times before the page gives up, and then a single message is
    // shown.
    EXPECT_EQ(peer.Received(), "#CFG\r\n#CFG\r\n#CFG\r\n");
    EXPECT_EQ(messages.Texts(), QStringList{"No response from ORVEX FMS interface .\r\nPlease "
                                            "disconnect and reconnect the interface"});
    EXPECT_EQ(page->RepeatTime[0]->text(), "3");
    EXPECT_FALSE(form1->Link().ReplyCaptureActive);
    EXPECT_FALSE(form1->Form3()->isVisible());
}

TEST_F(SettingsPageTest, PortClosedShowsTheMessageAndThePortDialog)
{
    // Reading and uploading both need the port. The dialog is closed and the messages are cleared
    // in each round, so the second button has to bring up both by itself.
    for (QPushButton* button : {page->Button1, page->Button4}) {
        messages.shown.clear();
        Click(button);
        EXPECT_EQ(messages.Texts(), QStringList{"Please connect to serial port first!"});
        EXPECT_TRUE(form1->Form2()->isVisible());
        form1->Form2()->close();
    }
    EXPECT_EQ(peer.Received(), "");
}

// The device's side of an upload: "#CFG" answered, everything else heard.
void AnswerCfg(PtyPeer& peer)
{
    // The later commands get no reply, and the upload takes silence as acceptance; an "Error"
    // reply is what marks a command as refused.
    peer.Answer("#CFG\r\n", "ver,ORVEX_v3.4.44-sha1\r\nsbaud,115200,0\r\nsfx,[CR][LF]\r\n", 20);
}

TEST_F(SettingsPageTest, SetConfigSendsTheDefaultConfiguration)
{
    Connect();
    AnswerCfg(peer);
    Click(page->Button5);
    Click(page->Button4);
    // The order is part of what is checked: a "#CFG" first, then the nine settings, and saving and
    // the reset last. The prefix shown as [NULL] goes out empty, and [CR][LF] goes out as %0D%0A.
    EXPECT_EQ(peer.Received(),
              "#CFG\r\n#sbaud,115200,0\r\n#cbaud,250000,0\r\n#sint,2,0,0,0,0,0,0,0,0,0\r\n"
              "#soff,0,0,0,0,0,0,0,0,0,0\r\n#mask,00FFFFFF\r\n#calib,1.000000,1.000000\r\n"
              "#spt,,\r\n#pfx,\r\n#sfx,%0D%0A\r\n#SAVE\r\n#RESET\r\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Successfully upload!");
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Information);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->Link().ReplyCaptureActive);  // left on, as designed
}

// The commands stand without their line end, which the test adds. They must match the sent text
// exactly, or the device never refuses them.
struct RejectCase {
    std::vector<std::string> rejected;
    const char* message;
};

class SetConfigErrorTest : public SettingsPageTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(SetConfigErrorTest, ReportsTheRejectedCommands)
{
    Connect();
    AnswerCfg(peer);
    Click(page->Button5);
    // These answers are added to the one for "#CFG", so the exchange starts normally and fails
    // only at the chosen commands.
    for (const std::string& command : GetParam().rejected)
        peer.Answer(command + "\r\n", "Error\r\n", 20);
    Click(page->Button4);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, GetParam().message);
    // Refused settings do not stop the upload: the device is still told to save and to reset.
    EXPECT_TRUE(peer.Received().ends_with("#SAVE\r\n#RESET\r\n"));
}

// The number is hexadecimal with one bit for each setting in the order sent. A refused rate (bit
// 0) and mask (bit 4) make 1 + 16 = 17, written 011; all nine make 1FF. Both forms of the rate
// share bit 0, which is set only when the short form is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetConfigErrorTest,
    ::testing::Values(
        // Only the long form refused: the short one is sent and accepted.
        RejectCase{{"#sbaud,115200,0"}, "Successfully upload!"},
        RejectCase{{"#sbaud,115200,0", "#sbaud,115200", "#mask,00FFFFFF"}, "ERROR no : 011"},
        RejectCase{{"#sbaud,115200,0", "#sbaud,115200", "#cbaud,250000,0",
                    "#sint,2,0,0,0,0,0,0,0,0,0", "#soff,0,0,0,0,0,0,0,0,0,0", "#mask,00FFFFFF",
                    "#calib,1.000000,1.000000", "#spt,,", "#pfx,", "#sfx,%0D%0A"},
                   "ERROR no : 1FF"}));

TEST_F(SettingsPageTest, AChangedUartRateOffersToFollowIt)
{
    Connect();
    AnswerCfg(peer);
    page->UartRate[2]->click();  // 9600, the port runs at 115200
    Click(page->Button4);
    // The first box reports success, the second asks about the rate. No answer is queued, and the
    // scripted boxes then act as if Yes had been chosen.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "Serial Port Baud change detected in the uploaded configuration!\r\nDo you want to "
              "also change the Baud Rate setting to configured value?\r\n\nChoose Yes - if you want "
              "to communicate further with configured device.\r\nChoose No - if you want to "
              "configure another device.");
    EXPECT_EQ(messages.shown[1].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(form1->Link().ComPort1.Connected());
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 9600);
    // The device notices the new speed on its own side and a little later, so the test waits for
    // it instead of comparing at once.
    ASSERT_TRUE(WaitUntil([&] { return peer.With([](ScriptedDevice& d) { return d.speed; }) == 9600; }));

    // Asked only when the rate differs from the port's; No leaves the port as it is.
    messages.shown.clear();
    Click(page->Button4);
    // Page and port are both at 9600 now, so only the success box remains.
    EXPECT_EQ(messages.shown.size(), 1u);
    // Index 6 is 115200, which differs from the port again.
    page->UartRate[6]->click();
    // Answers are used up in the order of the boxes: the first goes to the success message, the
    // second to the question. Clearing the shown messages afterwards leaves the queue alone.
    messages.Queue(MsgResult::Ok);
    messages.Queue(MsgResult::No);
    messages.shown.clear();
    Click(page->Button4);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 9600);
}

// A cable pulled in the middle of "Get config" or "Set config": the exchange ends at once, with the
// lost-port message alone, and leaves nothing behind (overlay, capture, disabled windows).
struct LostCase {
    const char* name;
    const char* unplugOn;     // what the device hears last
    const char* neverHeard;   // what the rest of the exchange would have sent
};
// GoogleTest finds this by argument type, so it has to stay in the struct's namespace. Without it,
// a failure would print the case as raw bytes.
void PrintTo(const LostCase& c, std::ostream* out)
{
    *out << c.name;
}

class LostPortTest : public SettingsPageTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostPortTest, EndsTheExchangeWithTheLostPortMessageOnly)
{
    Connect();
    AnswerCfg(peer);
    // Reading loses the port at its first request, uploading in the middle of the settings, after
    // "#CFG" was answered.
    peer.UnplugOnHearing(GetParam().unplugOn);
    // The name also picks the button: anything but "get" runs the upload.
    Click(std::string(GetParam().name) == "get" ? page->Button1 : page->Button4);
    // Exactly one box: neither the "No response" text nor an upload result may follow the loss.
    ASSERT_EQ(messages.shown.size(), 1u) << messages.Texts().join(" | ").toStdString();
    EXPECT_TRUE(messages.shown[0].text.startsWith("The serial port " + QString::fromStdString(peer.Path()) +
                                                  " is no longer available"));
    // For reading this is a second "#CFG", the sign of a retry; for uploading it is the save
    // command.
    EXPECT_EQ(peer.Received().find(GetParam().neverHeard), std::string::npos) << peer.Received();
    EXPECT_FALSE(form1->Link().ComPort1.Connected());
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    // Neither way fills the version field, even though the upload had received a version line
    // before the port was lost.
    EXPECT_EQ(page->LabeledEdit7->text(), "");
}

// The last argument makes the case names part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Exchanges, LostPortTest,
                         ::testing::Values(LostCase{"get", "#CFG\r\n", "#CFG\r\n#CFG"},
                                           LostCase{"set", "#sint,", "#SAVE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsPageTest, NoWindowClosesWhileAnExchangeRuns)
{
    Connect();
    // The answer waits 400 ms, so the timer at 150 ms fires while the page is still waiting inside
    // Click.
    peer.Answer("#CFG\r\n", Dump, 400);
    bool refused = false;
    QTimer::singleShot(150, form1.get(), [&] {
        // Both closings have to be refused, by the main window and by the port dialog. The results
        // are kept in one flag because they can only be taken while the exchange runs.
        refused = !form1->close() && form1->isVisible();
        form1->Form2()->ShowDialog();  // as the port dialog would be open behind
        refused = refused && !form1->Form2()->close();
    });
    Click(page->Button1);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(form1->isVisible());
    // The exchange ran to its end, and the closing sequence was never sent.
    EXPECT_EQ(page->LabeledEdit7->text(), "ver,ORVEX FMS HW2.1 SW1.4_v3.4.44-sha7c1d2e0");
    EXPECT_EQ(peer.Received(), "#CFG\r\n");
    EXPECT_TRUE(messages.shown.empty());
    // The dialog still holds the main window after the overlay has gone.
    EXPECT_FALSE(form1->isEnabled());
    // With the exchange over, the same dialog closes normally and gives the main window back.
    form1->Form2()->close();
    EXPECT_TRUE(form1->isEnabled());
}

// The real boxes, not the scripted ones: a box shown while an exchange holds the windows disabled
// is enabled itself, above the overlay, and wide enough for its title.
TEST_F(SettingsPageTest, ARealBoxDuringAnExchangeCanBeReadAndAnswered)
{
    Connect();
    peer.UnplugOnHearing("#CFG\r\n");
    // Without a responder the program shows real message boxes, which wait for a click of their
    // own.
    SetMessageResponder(nullptr);
    // Holds what was true while a box was open, since it is gone when Click returns. The starting
    // values would fail the checks below, so a field that is never filled cannot pass.
    struct Seen {
        QString text;
        bool enabled = false;
        bool overlayVisible = true;
        bool ownerDisabled = false;
        int width = 0;
    };
    std::vector<Seen> seen;
    // A modal box keeps Click from returning until it is answered, so the answer has to come from
    // a timer that runs in the box's own event loop.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.push_back({box->text(), box->isEnabled(), form1->Form3()->isVisible(),
                        !form1->isEnabled(), box->width()});
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        if (box->isVisible())  // the click did not reach it: end the box, and the test fails
            box->done(QMessageBox::Ok);
    });
    watch.start();
    // The first click loses the port when the device hears the request, and its box appears while
    // the main window is still disabled.
    Click(page->Button1);
    // A short text, with the port closed now: the box is still wide enough for its title.
    Click(page->Button1);
    // The click on the closed port also opened the port dialog, which would keep the main window
    // disabled at the last check.
    form1->Form2()->close();
    // Put back before the first ASSERT, because a failed ASSERT leaves the test at once and would
    // skip it.
    SetMessageResponder(&messages);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "Please connect to serial port first!");
    EXPECT_GE(seen[1].width, 340);
    EXPECT_TRUE(seen[0].text.contains("is no longer available")) << seen[0].text.toStdString();
    EXPECT_TRUE(seen[0].enabled);
    // The overlay has to be gone while the box is open, or it could cover the text and the button.
    EXPECT_FALSE(seen[0].overlayVisible);
    EXPECT_TRUE(seen[0].ownerDisabled);
    EXPECT_GE(seen[0].width, 340);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

// Adds scripted file dialogs: a test puts the path to be chosen into files.next before the click,
// and the requests made by the page can be read afterwards.
class SettingsFilesTest : public SettingsPageTest {
protected:
    ScriptedFiles files;
};

TEST_F(SettingsFilesTest, SaveAndLoadRoundTrip)
{
    page->ApplyConfiguration(ParseConfigurationDump(Dump));
    // Set by program, so no editing rule runs. A code followed by plain text must come back from
    // the file unchanged.
    page->LabeledEdit2->setText("[CR]abc");
    const DeviceConfiguration saved = page->Configuration();

    QDir().mkpath(FolderPath() + "/configs");
    // The name has no extension; the page adds ".orx", as the path read below shows.
    files.next = FolderPath() + "/configs/setup";
    const std::string folderBefore = form1->Settings().values.DIR_CONFIGURATION;
    Click(page->Button3);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "FMS interface theme file");
    EXPECT_TRUE(files.requests[0].fileName.endsWith(".orx"));
    EXPECT_EQ(files.requests[0].directory.toStdString(), folderBefore);
    const QString text = QString::fromStdString(ReadFile(FolderPath() + "/configs/setup.orx"));
    EXPECT_TRUE(text.startsWith("Configuration Mode\r\nver,ORVEX FMS HW2.1"));
    EXPECT_TRUE(text.endsWith("pfx,[CR]abc\r\nsfx,[CR][LF]\r\n"));
    // The chosen folder is remembered with a slash at its end, and it is in the settings file
    // straight after the save.
    EXPECT_EQ(form1->Settings().values.DIR_CONFIGURATION, (FolderPath() + "/configs/").toStdString());
    EXPECT_TRUE(QString::fromStdString(ReadFile(FolderPath() + "/Tarnivolator.ini"))
                    .contains("DIR_CONFIGURATION=" + FolderPath() + "/configs/\r\n"));

    // The defaults overwrite the page first, so the saved values can only come back from the file.
    Click(page->Button5);
    files.next = FolderPath() + "/configs/setup.orx";
    Click(page->Button2);
    DeviceConfiguration expected = saved;
    expected.version.clear();  // the load empties the version field
    EXPECT_EQ(page->Configuration(), expected);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsFilesTest, LoadReadsLfOnlyFiles)
{
    std::string lf = "Configuration Mode\n\n" + Dump;
    // Each pass finds a line end and removes its first byte, the carriage return, until no pair is
    // left. The bracketed [CR] in the suffix is ordinary text and stays.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    WriteFile(FolderPath() + "/lf.orx", lf);
    files.next = FolderPath() + "/lf.orx";
    Click(page->Button2);
    DeviceConfiguration expected = Expected(Dump);
    expected.version.clear();
    EXPECT_EQ(page->Configuration(), expected);
}

// All ten keywords of a dump occur here with a comma behind them, so finding a keyword cannot be
// enough to take a file for a configuration.
const std::string Readme =
    "Tarnivolator configuration files\r\n"
    "================================\r\n"
    "\r\n"
    "A configuration file keeps what the Settings page shows. Its lines, in order:\r\n"
    "  ver, then the device's version text\r\n"
    "  sbaud, and cbaud, with the UART and CAN rates and a flag\r\n"
    "  sint, with ten repeat times, soff, with ten start delays\r\n"
    "  mask, with eight hexadecimal digits\r\n"
    "  the calibration, for example calib,7\r\n"
    "  spt,[c] for the separator, and pfx, and sfx, for the prefix and the suffix\r\n";

// A README renamed, lines of which none can be read, random bytes: refused, nothing changes.
TEST_F(SettingsFilesTest, AFileThatIsNoConfigurationIsRefusedAndChangesNothing)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>(random() & 0xFF);
    // The malformed file has proper keywords but no usable value: three times instead of ten, one
    // calibration, letters for digits, rates that are not on offer.
    const std::pair<QString, std::string> cases[] = {
        {"readme.orx", Readme},
        {"malformed.orx",
         "sint,1,2,3\r\ncalib,7\r\nmask,zz\r\nspt,;\r\nsbaud,1234,1\r\ncbaud,fast\r\n"
         "soff,a,b,c,d,e,f,g,h,i,j\r\n"},
        {"noise.orx", noise},
    };
    // The page holds values of its own first, so a partial load or a fall back to the startup
    // state would both be seen.
    page->ApplyConfiguration(ParseConfigurationDump(Dump));
    const DeviceConfiguration before = page->Configuration();
    const std::string folderBefore = form1->Settings().values.DIR_CONFIGURATION;
    QDir().mkpath(FolderPath() + "/files");
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        messages.shown.clear();
        files.next = FolderPath() + "/files/" + name;
        WriteFile(files.next, bytes);
        Click(page->Button2);
        EXPECT_EQ(page->Configuration(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
        EXPECT_EQ(messages.shown[0].text,
                  "Cannot load \"" + files.next + "\": it is not a configuration file.\r\n"
                  "None of its lines could be read; the settings were left unchanged.");
        EXPECT_FALSE(form1->Form3()->isVisible());
        EXPECT_TRUE(form1->isEnabled());
        // A refused file does not change the remembered folder either, although it lies in another
        // one.
        EXPECT_EQ(form1->Settings().values.DIR_CONFIGURATION, folderBefore);
    }
}

TEST_F(SettingsFilesTest, APartlyReadableFileNamesExactlyTheLinesThatChangedNothing)
{
    page->ApplyConfiguration(ParseConfigurationDump(Dump));
    page->CheckBox37->setChecked(true);
    // Starts from the page as it stands, so frames, delays, prefix and AutoBaud must survive. Only
    // what the readable lines hold is replaced below.
    DeviceConfiguration expected = page->Configuration();
    // The sentence about the suffix contains "sfx," but does not start with it: it neither
    // replaces [LF] nor counts as an unreadable line.
    WriteFile(FolderPath() + "/partly.orx",
              "Configuration Mode\r\n\r\nsbaud,9600,0\r\nsint,9,9,9\r\ncalib,7,0.5\r\n"
              "mask,00FFFF\r\nspt,[|]\r\nsfx,[LF]\r\nthe suffix is set with sfx, then its text\r\n"
              "cbaud,1234,1\r\n");
    files.next = FolderPath() + "/partly.orx";
    Click(page->Button2);

    expected.uartRateIndex = 2;
    expected.handshake = false;
    expected.speedCalibration = "7";  // outside the calibration's range: as read
    expected.fuelCalibration = "0.500000";
    // The mask has six digits instead of eight and is still read: 00FFFF sets bits 0 to 15 and
    // clears the upper eight.
    for (int bit = 0; bit < MaskBoxCount; ++bit)
        expected.mask[static_cast<std::size_t>(bit)] = bit < 16;
    expected.separator = "|";
    expected.suffix = "[LF]";
    expected.version = "";
    EXPECT_EQ(page->Configuration(), expected);  // AutoBaud and the CAN rate stay
    // Two separate warnings: values taken over although the page's rules would refuse them, then
    // lines that were not taken at all. The unreadable lines are named with cbaud before sint, not
    // in the order of the file.
    EXPECT_EQ(messages.Texts(),
              QStringList({"These values were read as they stand, although the Settings page's "
                           "rules would not take them. They are marked on the page, and written "
                           "back unchanged unless you change them:\r\nSpeed calibration: 7 (the "
                           "page takes 0.000001 .. 1.999999)",
                           "These lines of the configuration could not be read; the settings "
                           "they hold were left unchanged:\r\ncbaud,1234,1\r\nsint,9,9,9"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown[1].kind, MsgKind::Warning);
}

TEST_F(SettingsFilesTest, NegativeRepeatTimesNeverReachTheDevice)
{
    // Setting the text by program leaves "-4" standing, so the tick is what has to deal with it.
    page->RepeatTime[5]->setText("-4");
    page->FrameBox[5]->click();  // a negative time is no repeat time: the frame's default
    EXPECT_EQ(page->RepeatTime[5]->text(), "10");

    // Negative times turn into "0", while a plus sign is accepted: "+2" shows as "2".
    WriteFile(FolderPath() + "/negative.orx",
              "Configuration Mode\r\n\r\nsint,-1,+2,0,0,0,0,0,0,-5,-7\r\n");
    files.next = FolderPath() + "/negative.orx";
    Click(page->Button2);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(page->RepeatTime[k - 1]->text(), k == 2 ? "2" : "0") << "Edit" << k;

    Connect();
    AnswerCfg(peer);
    Click(page->Button4);
    // The line ends on both sides make the search match the whole command, so no extra value can
    // hide before or after it.
    EXPECT_NE(peer.Received().find("\r\n#sint,0,2,0,0,0,0,0,0,0,0\r\n"), std::string::npos)
        << peer.Received();
}

TEST_F(SettingsFilesTest, ASeparatorOutsideAsciiMeetsTheRuleWhenTypedAndIsKeptWhenRead)
{
    const QString message = "Only one ASCII character in field separator";
    // Both characters are refused, so the limit is ASCII and not merely what fits into one byte.
    for (const char* typed : {"\xC2\xA7", "\xE2\x82\xAC"}) {  // one Latin-1 character, one beyond
        messages.shown.clear();
        page->LabeledEdit1->setText(QString::fromUtf8(typed));
        QTest::keyClick(page->LabeledEdit1, Qt::Key_Return);
        EXPECT_EQ(page->LabeledEdit1->text(), ",");
        EXPECT_EQ(messages.Texts(), QStringList{message});
    }

    // A file saved before the rule knew bytes: its three bytes as they stand, and a warning.
    messages.shown.clear();
    // A valid separator is put in first, to show that the file's bytes replace it.
    page->LabeledEdit1->setText(";");
    WriteFile(FolderPath() + "/euro.orx", "Configuration Mode\r\n\r\nspt,[\xE2\x82\xAC]\r\n");
    files.next = FolderPath() + "/euro.orx";
    Click(page->Button2);
    // The file's three bytes become three characters, one for each byte. That breaks the rule for
    // one character, hence the warning, but it loses nothing.
    EXPECT_EQ(page->LabeledEdit1->text(), QString::fromLatin1("\xE2\x82\xAC"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);

    Connect();
    AnswerCfg(peer);
    Click(page->Button4);
    // The same three bytes go out again, so a value that was read and not edited reaches the
    // device unchanged.
    EXPECT_NE(peer.Received().find("\r\n#spt,\xE2\x82\xAC\r\n"), std::string::npos)
        << peer.Received();
}

TEST_F(SettingsFilesTest, SavingOverALinkWritesItsFileAndKeepsItsMode)
{
    const QString file = FolderPath() + "/shared/setup.orx";
    const QString link = FolderPath() + "/setup.orx";
    QDir().mkpath(FolderPath() + "/shared");
    WriteFile(file, "old contents");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(file, mode);
    // A relative target is resolved from the link's own folder, so it points to the file written
    // above.
    std::filesystem::create_symlink("shared/setup.orx", link.toStdString());
    files.next = link;
    Click(page->Button3);
    EXPECT_EQ(messages.Texts(), QStringList{"Do you wish to overwrite ?"});
    // A save that put a new file in place of the path would have replaced the link; here the link
    // remains and the file behind it has the new contents.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(ReadFile(file).starts_with("Configuration Mode\r\n"));
    // Qt also reports the rights of the current user, which were not part of what was set, so
    // those flags are removed before comparing.
    EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), mode);
}

TEST_F(SettingsFilesTest, OverwriteQuestionAndAFailedSaveKeepTheOldFile)
{
    const QString path = FolderPath() + "/old.orx";
    WriteFile(path, "old contents");
    files.next = path;
    // Without this the question would count as accepted, and the old file would be overwritten.
    messages.Queue(MsgResult::No);
    Click(page->Button3);
    EXPECT_EQ(messages.Texts(), QStringList{"Do you wish to overwrite ?"});
    EXPECT_EQ(ReadFile(path), "old contents");

    // Yes, but the new file cannot be written: the old one stays, and the user is told why.
    QDir().mkpath(FolderPath() + "/locked.orx/inside");
    // A folder with something inside has the name of the target, so no file can take its place,
    // whatever rights the user has.
    files.next = FolderPath() + "/locked.orx";
    messages.shown.clear();
    const std::string folderBefore = form1->Settings().values.DIR_CONFIGURATION;
    Click(page->Button3);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown[1].text.startsWith("Cannot write")) << messages.shown[1].text.toStdString();
    EXPECT_TRUE(QDir(FolderPath() + "/locked.orx/inside").exists());
    // The folder is remembered after a successful save; this failed one leaves the setting alone.
    EXPECT_EQ(form1->Settings().values.DIR_CONFIGURATION, folderBefore);
}

TEST_F(SettingsFilesTest, AFailedLoadChangesNothing)
{
    page->RepeatTime[0]->setText("3");
    files.next = FolderPath() + "/missing.orx";
    Click(page->Button2);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The reason given by the system is part of the message, so the user can tell a missing file
    // from one with unusable contents.
    EXPECT_TRUE(messages.shown[0].text.contains("No such file or directory"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(page->RepeatTime[0]->text(), "3");
    // A load that fails early still has to take the overlay away and enable the window again.
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

}  // namespace
}  // namespace tv::test
