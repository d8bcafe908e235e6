// The overlay's Stop during the long operations, and one operation at a time. Each stop row: the
// user presses Stop once the device has heard a given command on a line gone silent; the
// operation ends with its one message, the device heard exactly the listed bytes and is left in
// the listed mode, and the window is usable again.
#include <gtest/gtest.h>

#include "FaultFixture.h"
#include "canmon/CanBusPage.h"
#include "config/SettingsPage.h"
#include "fmsmon/OutputPage.h"
#include "fmsmon/TForm6.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/Protocol.h"
#include "link/TForm3.h"
#include "update/UpdateFixture.h"
#include "update/UpdatePage.h"
#include "update/UploadTexts.h"

namespace tv::test {
namespace {

class StopTest : public FaultFixture {
public:
    void TearDown() override
    {
        watch_.stop();
        FaultFixture::TearDown();
    }

    // Runs `act` as soon as `when` holds, from a timer inside the operation's waits.
    void When(std::function<bool()> when, std::function<void()> act)
    {
        watch_.disconnect();
        watch_.setInterval(2);
        QObject::connect(&watch_, &QTimer::timeout, [this, when, act] {
            if (!when())
                return;
            watch_.stop();
            acted = true;
            act();
        });
        watch_.start();
    }
    // Presses the overlay's Stop once the device has heard `heard`.
    void StopWhenHeard(const std::string& heard)
    {
        When(
            [this, heard] {
                QPushButton* stop = form1->Form3()->StopButton;
                return Received().find(heard) != std::string::npos && stop->isVisible() &&
                       stop->isEnabled();
            },
            [this] {
                stopShown = true;
                Click(form1->Form3()->StopButton);
            });
    }

    void EnterLogMode()
    {
        ClickTab(1);
        Connect();
        Click(form1->TabSheet_can_network->start_LOG_mode);
    }
    QString WriteUpd()
    {
        const QString path = FolderPath() + "/fw.upd";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Sectioned({Pages(1, 1), Pages(2, 2), Pages(3, 1)})));
        return path;
    }
    void Upload()
    {
        UpdatePage* page = form1->TabSheet_update;
        ClickTab(3);
        Connect();
        page->LabeledEdit4->setText(WriteUpd());
        QTest::mouseClick(page->BitBtn2, Qt::LeftButton);
    }

    bool acted = false;
    bool stopShown = false;

private:
    QTimer watch_;
};

struct StopRow {
    const char* name;
    const char* heard;  // the line goes silent, and Stop is pressed, once the device heard this
    void (StopTest::*act)();
    std::string received;  // every byte the device heard
    sim::DeviceMode mode;  // the mode it is left in
    const char* told;      // the one message
};
void PrintTo(const StopRow& row, std::ostream* out)
{
    *out << row.name;
}

const std::string ExitFrame(FmsControlFrame);

using T = StopTest;
const StopRow StopRows[] = {
    {"GetConfig", "#CFG\r\n", &T::GetConfig, "#CFG\r\n", sim::DeviceMode::Configuration,
     "Get config was stopped by the user."},
    // The device switched to LOG mode unheard: the exit frame takes it out again.
    {"LogModeConnect", "#LOG\r\n", &T::EnterLogMode,
     ExitFrame + ExitFrame + "#FMS\r\n#LOG\r\n" + ExitFrame, sim::DeviceMode::Fms,
     "The LOG mode connection was stopped by the user."},
    {"UploadBeforeTheErase", "#CFG\r\n", &T::Upload, "#CFG\r\n", sim::DeviceMode::Configuration,
     "The update was stopped before anything was written to the device."},
};

class StopDuring : public StopTest, public ::testing::WithParamInterface<StopRow> {};

TEST_P(StopDuring, EndsWithOneMessageTheDeviceInAKnownModeAndTheWindowUsable)
{
    const StopRow& row = GetParam();
    Strike(Heard(row.heard), LineFault::Silent);
    StopWhenHeard(row.heard);
    (this->*row.act)();
    ASSERT_TRUE(stopShown) << "Stop never offered";
    EXPECT_EQ(messages.Texts(), QStringList{row.told});
    // The last bytes written may still wait for the simulator's turn on a busy machine.
    host->Settle();
    EXPECT_EQ(Received(), row.received);
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.Mode(); }), row.mode);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_FALSE(form1->Form3()->StopButton->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(form1->Context().runner->Running());
    EXPECT_FALSE(form1->Context().LogModeActive);
    EXPECT_TRUE(form1->Link().ComPort1.Connected());
}

INSTANTIATE_TEST_SUITE_P(Operations, StopDuring, ::testing::ValuesIn(StopRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StopTest, UploadRefusesToStopOnceTheEraseBeganAndCompletes)
{
    When(
        [this] {
            return With([](sim::OrvexDevice& d) { return UpdateBytes(sim::PageHeaderSize)(d); });
        },
        [this] {
            ASSERT_TRUE(form1->Form3()->StopButton->isVisible());
            Click(form1->Form3()->StopButton);
        });
    Upload();
    ASSERT_TRUE(acted);
    EXPECT_EQ(messages.Texts(), (QStringList{QString::fromLatin1(upload_text::NoStopOnceErasing),
                                             "UPDATE SUCCESSFUL !!!"}));
    // The device's hardware version 3 takes the file's second section, whole.
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.UpdateImage(); }), Pages(2, 2));
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(form1->Form3()->isVisible());
}

TEST_F(StopTest, ASecondOperationWhileOneRunsIsRefusedAndSendsNothing)
{
    OutputPage* page = form1->TabSheet_Output_FMS;
    ClickTab(2);
    Connect();
    Click(page->start_fms_output);
    ASSERT_EQ(page->start_fms_output->text(), "STOP");
    const std::size_t before = Received().size();
    // The T3 read leaves the window live: a second click, or a clear of the stored data, comes inside it.
    When([this] { return Received().find("#T3\r\n") != std::string::npos; },
         [page] {
             Click(page->Button17);
             Click(page->Button15);
         });
    Click(page->Button17);
    ASSERT_TRUE(acted);
    EXPECT_EQ(messages.Texts(), (QStringList{"Another operation is still running.",
                                             "Another operation is still running."}));
    EXPECT_EQ(Received().substr(before), "#T3\r\n");
    EXPECT_TRUE(form1->Form6()->isVisible());
    EXPECT_FALSE(form1->Context().runner->Running());
}

TEST_F(StopTest, TheOverlayMakesRoomForItsStopButtonAndProgressLine)
{
    TForm3* overlay = form1->Form3();
    overlay->start_WaitState();
    overlay->OfferStop([] {});
    overlay->ShowProgressLine("port 2 of 5, 38400 bps");
    ProcessMessages();
    QWidget* text = overlay->findChild<QLabel*>("StaticText1");
    ASSERT_NE(text, nullptr);
    const auto box = [overlay](QWidget* w) { return QRect(w->mapTo(overlay, QPoint()), w->size()); };
    const QRect shown[] = {box(text), box(overlay->ProgressLine), box(overlay->StopButton)};
    for (const QRect& r : shown)
        EXPECT_TRUE(overlay->rect().contains(r)) << r.y() << "+" << r.height();
    EXPECT_FALSE(shown[0].intersects(shown[1]));
    EXPECT_FALSE(shown[1].intersects(shown[2]));
    EXPECT_GE(text->height(), text->sizeHint().height());
    EXPECT_GE(overlay->ProgressLine->width(), overlay->ProgressLine->sizeHint().width());
    EXPECT_GE(overlay->StopButton->height(), overlay->StopButton->sizeHint().height());
    if (const QByteArray folder = qgetenv("TV_SCREENSHOTS"); !folder.isEmpty())
        overlay->grab().save(QString::fromLocal8Bit(folder) + "/overlay-stop.png");

    overlay->WithdrawStop();
    overlay->ShowProgressLine(QString());
    EXPECT_EQ(overlay->size(), QSize(323, 55));
    EXPECT_FALSE(overlay->StopButton->isVisibleTo(overlay));
    overlay->stop_WaitState();
}

}  // namespace
}  // namespace tv::test
