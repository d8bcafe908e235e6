// The port dialog while the CAN page is connected in LOG mode: every way into it is refused, so
// the port and its rate stay what the device listens at, and DISCONNECT brings the device back.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>

#include "app/ProgramContext.h"
#include "canmon/CanPageFixture.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "support/HeardBytes.h"

namespace tv::test {
namespace {

struct WayIn {
    const char* name;
    std::function<void(TForm1&)> take;
};

void PrintTo(const WayIn& way, std::ostream* out)
{
    *out << way.name;
}

class PortDialogGuardTest : public TruckDeviceTest, public ::testing::WithParamInterface<WayIn> {
protected:
    void SetUp() override
    {
        TruckDeviceTest::SetUp();
        path = QString::fromStdString(device->PortPath());
        StartWithPorts({path});
        page = form1->TabSheet_can_network;
        ClickTab(1);
    }

    QString path;
};

TEST_P(PortDialogGuardTest, IsRefusedWhileLogModeIsActive)
{
    TForm2* dialog = form1->Form2();
    DeviceLink& link = form1->Link();
    // Connected through the dialog, as the user does, at the device's rate.
    dialog->ShowDialog();
    ASSERT_EQ(dialog->CheckedRate(), 115200);
    QTest::mouseClick(dialog->CONNECT, Qt::LeftButton);
    ASSERT_TRUE(link.ComPort1.Connected());
    // A device that confirms "#FMS" late is reset by the restore; it is running again before LOG
    // mode starts.
    ASSERT_TRUE(WaitUntil([&] { return Device(BackFromTheRestore); }));
    QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    ASSERT_FALSE(dialog->isVisible());

    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
    TForm5* popup = form1->Form5();
    ASSERT_TRUE(WaitUntil([&] { return !popup->Button1->isHidden(); }));
    QTest::mouseClick(popup->Button1, Qt::LeftButton);
    ASSERT_TRUE(form1->isEnabled());
    ASSERT_EQ(Device([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Log);
    messages.shown.clear();

    GetParam().take(*form1);
    // Had a dialog come up, the user would pick another rate in it.
    if (dialog->isVisible()) {
        QTest::mouseClick(dialog->RadioButton[2], Qt::LeftButton);  // 9600
        QTest::mouseClick(dialog->Button3, Qt::LeftButton);
    }

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(link.ComPort1.Connected());
    EXPECT_EQ(link.ComPort1.Port(), path);
    EXPECT_EQ(link.ComPort1.BaudRate(), 115200);
    EXPECT_TRUE(form1->Context().LogModeActive);
    EXPECT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
    EXPECT_EQ(dialog->CheckedRate(), 115200);
    EXPECT_EQ(messages.Texts(), QStringList{"Please disconnect first !"});
    for (const Message& shown : messages.shown) {
        EXPECT_EQ(shown.source, MsgSource::MessageBox);
        EXPECT_EQ(shown.kind, MsgKind::Error);
        EXPECT_EQ(shown.buttons, MsgButtons::Ok);
    }

    Device([](sim::OrvexDevice& d) { d.ClearRecording(); });
    const int restarts = Device([](sim::OrvexDevice& d) { return d.Restarts(); });
    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
    // The device heard the exit frame in LOG mode, at its own rate, and is out of LOG mode.
    const std::vector<sim::ReceivedChunk> heard = Device([](sim::OrvexDevice& d) {
        return std::vector<sim::ReceivedChunk>(d.Recording().begin(), d.Recording().end());
    });
    const auto exit = std::find_if(heard.begin(), heard.end(), [](const sim::ReceivedChunk& c) {
        return c.bytes.find(FmsControlFrame) != std::string::npos;
    });
    ASSERT_NE(exit, heard.end());
    EXPECT_TRUE(exit->heard);
    EXPECT_EQ(exit->mode, sim::DeviceMode::Log);
    EXPECT_EQ(exit->lineSpeed, 115200);
    // DISCONNECT's "#RESET" heard, once.
    EXPECT_TRUE(WaitUntil(
        [&] { return Device([](sim::OrvexDevice& d) { return d.Restarts(); }) > restarts; }));
    EXPECT_EQ(Device([](sim::OrvexDevice& d) { return d.Restarts(); }), restarts + 1);
    EXPECT_TRUE(WaitUntil(
        [&] { return Device([](sim::OrvexDevice& d) { return d.Mode(); }) == sim::DeviceMode::Fms; }));
}

INSTANTIATE_TEST_SUITE_P(
    WaysIn, PortDialogGuardTest,
    ::testing::Values(
        WayIn{"SettingsMenu",
              [](TForm1& form1) { Find<QAction>(&form1, "MenuItem13")->trigger(); }},
        WayIn{"LampContextMenu",
              [](TForm1& form1) { Find<QAction>(&form1, "MenuItem11")->trigger(); }},
        WayIn{"LampDoubleClick",
              [](TForm1& form1) { QTest::mouseDClick(form1.Panel1, Qt::LeftButton); }},
        // Where a page finds the port closed and offers the dialog.
        WayIn{"PagesShowPortDialog", [](TForm1& form1) { form1.Context().ShowPortDialog(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
