// The Update page around the upload: choosing the file, saving the log, and giving the port back
// to the user's settings when the Upload button is left.
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QProgressBar>

#include "UpdateFixture.h"
#include "app/SettingsFile.h"
#include "config/SettingsPage.h"
#include "support/QueuedInput.h"

namespace tv::test {
namespace {

// Boxes that take the focus from the Upload button while the upload runs.
class FocusLossAtBox : public ScriptedMessages {
public:
    explicit FocusLossAtBox(QWidget* button) : button_(button) {}
    MsgResult Answer(QWidget* owner, const Message& message) override
    {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(button_, &out);
        return ScriptedMessages::Answer(owner, message);
    }

private:
    QWidget* button_;
};

class UpdatePageTest : public UpdateFixture {
protected:
    // The main window active, as a user's window is, so that the focus moves between controls.
    void Activate()
    {
        form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form1.get()));
    }
    ScriptedFiles files;
};

TEST_F(UpdatePageTest, ShowsTheDesignsControls)
{
    Serve(Device(3));
    EXPECT_EQ(form1->TpageControl1->tabText(3), "Update");
    EXPECT_EQ(page->LabeledEdit4->text(), "...");
    EXPECT_TRUE(page->LabeledEdit4->isReadOnly());
    EXPECT_EQ(Find<QLabel>(page, "LabeledEdit4Label")->text(),
              "UPD upgrade file for FMS interface");
    EXPECT_EQ(page->BitBtn1->text(), "&Load update file");
    EXPECT_EQ(page->BitBtn2->text(), "&Upload");
    EXPECT_EQ(page->SaveLog->text(), "Save log");
    EXPECT_EQ(page->progress_download->minimum(), 0);
    EXPECT_TRUE(page->Memo1->isReadOnly());
    for (QWidget* widget : std::initializer_list<QWidget*>{
             page->LabeledEdit4, page->BitBtn1, page->BitBtn2, page->progress_download,
             page->ProgressText, page->Memo1, page->SaveLog})
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
}

TEST_F(UpdatePageTest, ChoosingAFileShowsWhatItHoldsAndRemembersItsFolder)
{
    Serve(Device(3));
    QDir(FolderPath()).mkpath("firmware/release");
    const QString path = FolderPath() + "/firmware/release/fw.upd";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = Sectioned({Pages(1, 2), Pages(2, 3)});
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    const std::string folderBefore = form1->Settings().values.DIR_UPD;
    files.next = path;
    QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "FMS interface update file");
    EXPECT_EQ(files.requests[0].filter, "Orvex upd file (*.upd)");
    EXPECT_EQ(files.requests[0].defaultSuffix, "upd");
    EXPECT_EQ(files.requests[0].directory, QString::fromStdString(folderBefore));
    EXPECT_EQ(page->LabeledEdit4->text(), path);
    EXPECT_EQ(Log(), (QStringList{
                         "UPD file : 7962 bytes, 2 sections",
                         "section 1 for hardware versions 0-2, 6-15 : 2 pages",
                         "section 2 for hardware version 3 : 3 pages",
                         "not usable for hardware versions 4-5 : the file has no section for it",
                     }));
    const std::string folder = (FolderPath() + "/firmware/release/").toStdString();
    EXPECT_EQ(form1->Settings().values.DIR_UPD, folder);
    QFile settings(FolderPath() + "/Tarnivolator.ini");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains(QByteArray::fromStdString("DIR_UPD=" + folder)));

    // Cancelled: "..." and nothing to upload.
    files.next.clear();
    page->Memo1->clear();
    QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(files.requests.back().directory, QString::fromStdString(folder));
    EXPECT_EQ(page->LabeledEdit4->text(), "...");
    EXPECT_TRUE(Log().isEmpty());
    Upload();
    EXPECT_EQ(messages.Texts(), QStringList{"No UPD file!"});
}

TEST_F(UpdatePageTest, SaveLogWritesTheLogAsShown)
{
    Serve(Device(3));
    page->AppendLog("first line");
    page->AppendLog("second line");
    const QString path = FolderPath() + "/update log.txt";
    files.next = path;
    QTest::mouseClick(page->SaveLog, Qt::LeftButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].confirmOverwrite);
    EXPECT_EQ(files.requests[0].defaultSuffix, "txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text, page->Memo1->toPlainText().replace("\n", "\r\n") + "\r\n");
    EXPECT_TRUE(text.endsWith("] second line\r\n"));

    // A folder that is not there: the user is told.
    files.next = FolderPath() + "/missing/log.txt";
    QTest::mouseClick(page->SaveLog, Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The update log could not be saved."));
}

TEST_F(UpdatePageTest, LeavingTheUploadButtonGivesThePortBackAtTheUsersRate)
{
    Serve(Device(3));
    Connect(9600);
    Activate();
    UseFile(Sectioned({Pages(1, 1), Pages(2, 1)}));
    page->BitBtn2->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(page->BitBtn2->hasFocus());
    // The overlay and the boxes take the focus away during the upload; that is no leaving of the
    // button, even where it looks like one.
    FocusLossAtBox box(page->BitBtn2);
    Upload();
    ASSERT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    // The window manager gives the main window back its activation once the overlay is gone.
    Activate();
    EXPECT_TRUE(page->BitBtn2->hasFocus());
    // Another window taking the activation for a while is no leaving of the button either.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(page->BitBtn2, &deactivated);
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);

    // The user clicks another control.
    page->BitBtn1->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 9600);
    EXPECT_EQ(link().ComPort1.Port(), portPath);
    EXPECT_TRUE(link().Timer_serial.isActive());

    // Once more, with no port selected in the dialog and the user's rate changed to 19200 there:
    // the port stays, at the link's rate.
    form1->Form2()->ListBox1->clearSelection();
    QTest::mouseClick(form1->Form2()->RadioButton[3], Qt::LeftButton);
    page->BitBtn2->setFocus(Qt::MouseFocusReason);
    ClickTab(0);
    EXPECT_FALSE(page->BitBtn2->hasFocus());
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), portPath);
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
    EXPECT_TRUE(messages.shown.empty());

    // With the port closed nothing happens.
    ClickTab(3);
    link().ComPort1.Close();
    link().Timer_serial.stop();
    page->BitBtn2->setFocus(Qt::MouseFocusReason);
    page->BitBtn1->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(link().ComPort1.Connected());
    EXPECT_FALSE(link().Timer_serial.isActive());
}

// Set config moved the device to another rate and the port followed it: the port comes back to
// that rate after an upload, not to the one it was first opened at.
TEST_F(UpdatePageTest, AfterAnUploadThePortGoesBackToTheRateSetConfigFollowed)
{
    Serve(Device(3));  // at 9600
    Connect(9600);
    const auto restartedAt = [&](int restarts, int rate) {
        return WaitUntil([&] {
            return With([&](sim::OrvexDevice& d) {
                return d.Restarts() > restarts && d.Mode() == sim::DeviceMode::Fms &&
                       d.UartRate() == rate;
            });
        });
    };
    ClickTab(0);
    SettingsPage* settings = form1->TabSheet_settings;
    settings->UartRate[3]->setChecked(true);  // 19200
    int restarts = With([](sim::OrvexDevice& d) { return d.Restarts(); });
    QTest::mouseClick(settings->Button4, Qt::LeftButton);  // Yes to following it
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join("|").toStdString();
    ASSERT_EQ(link().ComPort1.BaudRate(), 19200);
    ASSERT_TRUE(restartedAt(restarts, 19200));

    ClickTab(3);
    Activate();
    UseFile(Sectioned({Pages(1, 1), Pages(2, 1)}));
    page->BitBtn2->setFocus(Qt::MouseFocusReason);
    messages.shown.clear();
    restarts = With([](sim::OrvexDevice& d) { return d.Restarts(); });
    Upload();
    ASSERT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");
    EXPECT_EQ(link().ComPort1.BaudRate(), 115200);
    Activate();
    page->BitBtn1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
    EXPECT_EQ(form1->Form2()->CheckedRate(), 19200);

    // The device, back in its application, hears the link.
    ASSERT_TRUE(restartedAt(restarts, 19200));
    link().SendDeviceCommand("#CFG");
    EXPECT_TRUE(WaitUntil([&] {
        return With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Configuration; });
    }));
}

// The next device on the line, uploaded with the focus still on the button: the port stands at the
// bootloader's rate from the last upload, and the probe goes out at the link's rate all the same.
TEST_F(UpdatePageTest, ASecondUploadInARowProbesAtTheLinksRate)
{
    Serve(Device(3));  // at 9600
    Connect(9600);
    Activate();
    UseFile(Sectioned({Pages(1, 1), Pages(2, 1)}));
    page->BitBtn2->setFocus(Qt::MouseFocusReason);
    Upload();
    ASSERT_EQ(Log().last(), "UPDATE SUCCESSFULLY !!!");
    ASSERT_TRUE(WaitUntil([&] {
        return With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Fms; });
    }));
    Activate();
    ASSERT_TRUE(page->BitBtn2->hasFocus());
    ASSERT_EQ(link().ComPort1.BaudRate(), 115200);

    messages.shown.clear();
    messages.Queue(MsgResult::Cancel);  // no power cycle, should the device not hear the reset
    Upload();
    const QStringList log = Log();
    EXPECT_EQ(log.last(), "UPDATE SUCCESSFULLY !!!") << log.join("\n").toStdString();
    EXPECT_EQ(log.filter("ORVEX FMS interface detected : ").size(), 2) << log.join("\n").toStdString();
}

// A text file saved as ".upd": every hardware version is refused, and so is the file, before the
// device hears a byte; Upload is not offered until another file is chosen.
TEST_F(UpdatePageTest, AFileThatServesNoHardwareIsRefusedOnChoosingAndNotOffered)
{
    const QString refusal =
        "ERROR : the UPD file has no image usable on any hardware version; it cannot be uploaded";
    Serve(Device(3));
    Connect(9600);
    std::string text;
    while (text.size() < 2308)
        text += "Release notes: this text file is no firmware.\r\n";
    text.resize(2308);
    const QString bad = FolderPath() + "/notes.upd";
    const QString good = FolderPath() + "/good.upd";
    for (const auto& [path, bytes] :
         {std::pair{bad, text}, std::pair{good, Sectioned({Pages(1, 1), Pages(2, 1)})}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    files.next = bad;
    QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), "UPD file : 2308 bytes, 1 section");
    EXPECT_EQ(log.last(), refusal);
    EXPECT_FALSE(page->BitBtn2->isEnabled());
    EXPECT_FALSE(page->BitBtn2->toolTip().isEmpty());
    QTest::mouseClick(page->BitBtn2, Qt::LeftButton);
    EXPECT_EQ(Received(), "");
    EXPECT_TRUE(messages.shown.empty());

    // The refusal stays in the saved log.
    files.next = FolderPath() + "/log.txt";
    QTest::mouseClick(page->SaveLog, Qt::LeftButton);
    QFile saved(FolderPath() + "/log.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(refusal.toLatin1() + "\r\n"));

    // A file that serves: Upload again.
    files.next = good;
    QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(page->BitBtn2->isEnabled());
    EXPECT_NE(Log().last(), refusal);
    EXPECT_EQ(Received(), "");
}

// The figures of the last upload belong to its file: choosing another file, one that serves or
// one that is refused, clears the bar and its label.
class NextFileTest : public UpdatePageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NextFileTest, ChoosingAnotherFileClearsTheLastUploadsFigures)
{
    const bool serves = GetParam();
    Serve(Device(3));
    Connect(9600);
    UseFile(Sectioned({Pages(1, 1), Pages(2, 2)}));
    Upload();
    ASSERT_EQ(messages.Texts(), QStringList{"UPDATE SUCCESSFUL !!!"});
    ASSERT_EQ(page->progress_download->value(), 2);
    ASSERT_EQ(page->progress_download->maximum(), 2);
    ASSERT_TRUE(page->ProgressText->text().startsWith("2 of 2 pages sent in 0:"))
        << page->ProgressText->text().toStdString();

    std::string text;
    while (text.size() < 2308)
        text += "Release notes: this text file is no firmware.\r\n";
    text.resize(2308);
    const QString next = FolderPath() + "/next.upd";
    {
        QFile file(next);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = serves ? Sectioned({Pages(5, 3), Pages(6, 1)}) : text;
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    files.next = next;
    QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(page->LabeledEdit4->text(), next);
    EXPECT_EQ(page->BitBtn2->isEnabled(), serves);
    EXPECT_EQ(page->progress_download->value(), 0);
    EXPECT_EQ(page->ProgressText->text(), "");
}

INSTANTIATE_TEST_SUITE_P(ServingOrRefused, NextFileTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Serving" : "Refused"; });

// Entering the page again starts a fresh log: the log, the bar and the bar's text all go.
TEST_F(UpdatePageTest, EnteringThePageAgainClearsTheLastUploadsLogBarAndText)
{
    Serve(Device(3));
    Connect(9600);
    UseFile(Sectioned({Pages(1, 1), Pages(2, 2)}));
    Upload();
    ASSERT_EQ(messages.Texts(), QStringList{"UPDATE SUCCESSFUL !!!"});
    ASSERT_TRUE(page->ProgressText->text().startsWith("2 of 2 pages sent in 0:"))
        << page->ProgressText->text().toStdString();
    ClickTab(0);
    ClickTab(3);
    ASSERT_EQ(form1->TpageControl1->currentWidget(), page);
    EXPECT_EQ(page->Memo1->toPlainText(), "");
    EXPECT_EQ(page->progress_download->value(), 0);
    EXPECT_EQ(page->ProgressText->text(), "");
}

// After an upload's box the Upload button still holds the focus. The next click elsewhere leaves
// it, which gives the port back to the user's settings, and is a click all the same.
TEST_F(UpdatePageTest, TheFirstClickAfterAnUploadsBoxCounts)
{
    Serve(Device(3));
    Connect(9600);
    Activate();
    Upload();
    ASSERT_EQ(messages.Texts(), QStringList{"No UPD file!"});
    ASSERT_TRUE(page->BitBtn2->hasFocus());
    With([](sim::OrvexDevice& d) { d.ClearRecording(); });

    // Press and release arrive together, as from a user's mouse; the file dialog is cancelled.
    QueueClick(page->BitBtn1);
    EXPECT_TRUE(WaitUntil([&] { return !files.requests.empty(); }, 3000));
    EXPECT_EQ(files.requests.size(), 1u);
    EXPECT_FALSE(page->BitBtn1->isDown());
    EXPECT_TRUE(page->BitBtn1->hasFocus());
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.BaudRate(), 9600);
    EXPECT_TRUE(link().Timer_serial.isActive());
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(messages.Texts(), QStringList{"No UPD file!"});
}

}  // namespace
}  // namespace tv::test
