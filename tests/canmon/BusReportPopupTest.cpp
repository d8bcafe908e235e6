// The CAN-state popup: each bus report reaching it, the firmware without reports, and the main
// window that the popup, the overlay, the port dialog and the T3 dialog hold disabled together.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "CanPageFixture.h"
#include "fmsmon/TForm6.h"
#include "link/Delay.h"
#include "link/TForm2.h"
#include "link/TForm3.h"

namespace tv::test {
namespace {

using BusReportPopupTest = CanPageTest;

struct Row {
    unsigned state, wires, pad;
    const char* text;  // nullptr: the text stays as it was
    bool playAllowed;
};

const Row Reports[] = {
    // outside the table: what the device reported, "START PLAY" allowed
    {0x3, 500, 0,
     "The device reported a CAN state this program does not know (state byte 03, report 11 03 01 "
     "F4 00 00). Play feature is available.",
     true},
    {0x0, 0, 0,
     "No CAN data detected! Connected on CAN1 wires in read-write mode with play feature "
     "available.",
     true},
    {0x1, 250, 0,
     "250K CAN Network detected on CAN1 wires! Connected on CAN1 wires in read-only mode. Play "
     "feature is not available.",
     false},
    {0x2, 500, 0,
     "500K CAN Node detected on CAN1 wires! Connected on CAN1 wires in read-write mode. Play "
     "feature is not available.",
     false},
    {0x4, 0, 125,
     "125K CAN Network detected on ORVEXpad! Connected on ORVEXpad in read-only mode. Play "
     "feature is not available.",
     false},
    {0x8, 0, 250,
     "250K CAN Node detected on ORVEXpad! Unable to provide ACK slot on ORVEXpad, please connect "
     "with CAN1 wires.",
     false},
    {0x5, 500, 250,
     "250K CAN Network detected on ORVEXpad and 500K CAN Network detected on CAN1 wires! "
     "Connected on CAN1 wires in read-only mode. Play feature is not available.",
     false},
    {0x6, 1000, 500,
     "500K CAN Network detected on ORVEXpad and 1000K CAN Node detected on CAN1 wires! Connected "
     "on CAN1 wires in read-write mode. Play feature is not available.",
     false},
    {0x9, 125, 250,
     "250K CAN Node detected on ORVEXpad and 125K CAN Network detected on CAN1 wires! Connected "
     "on CAN1 wires in read-only mode. Play feature is not available.",
     false},
    {0xA, 500, 250,
     "250K CAN Node detected on ORVEXpad and 500K CAN Node detected on CAN1 wires! Connected on "
     "CAN1 wires in read-write mode. Play feature is not available.",
     false},
    // only the low four bits count
    {0xF2, 125, 0,
     "125K CAN Node detected on CAN1 wires! Connected on CAN1 wires in read-write mode. Play "
     "feature is not available.",
     false},
};

TEST_F(BusReportPopupTest, EveryReportReachesThePopup)
{
    ConnectLogMode();
    QString previous = popup->StaticText1->text();
    for (const Row& row : Reports) {
        SCOPED_TRACE(row.state);
        const int before = static_cast<int>(page->Decoder().Frames());
        peer.Send(ReportFrame(row.state, row.wires, row.pad));
        const QString expected = row.text ? QString::fromLatin1(row.text) : previous;
        ASSERT_TRUE(WaitUntil([&] {
            return page->Decoder().Frames() == before + 1 && !page->Show_can_msg.isActive() &&
                   !popup->Button1->isHidden();
        }));
        EXPECT_EQ(popup->StaticText1->text(), expected);
        EXPECT_EQ(popup->Button1->text(), "OK");
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(page->Button11->isEnabledTo(form1.get()), row.playAllowed);
        EXPECT_FALSE(page->Timer_timeout5s.isActive());
        previous = expected;
    }
    // Reports are not listed.
    EXPECT_EQ(page->ListBox1->count(), 1);
    Click(popup->Button1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(popup->CanStatePopupWanted);
}

TEST_F(BusReportPopupTest, AServiceFrameThatIsNoReportLeavesAClosedPopupClosed)
{
    ConnectLogMode();
    DismissPopup();
    peer.Send(BuildStreamFrame(false, ServiceFrameId, "\x23\x66\x6D\x73\x0D\x0A"));
    ASSERT_TRUE(WaitUntil([&] { return page->Decoder().Frames() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return !page->Show_can_msg.isActive(); }));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(page->PendingServicePayload.empty());
}

TEST_F(BusReportPopupTest, WithoutAReportTheFirmwareIsToldToBeUpdated)
{
    ASSERT_EQ(page->Timer_timeout5s.interval(), 5000);
    page->Timer_timeout5s.setInterval(200);  // the test need not wait five seconds
    ConnectLogMode();
    ASSERT_TRUE(WaitUntil([&] { return !popup->Button1->isHidden(); }));
    EXPECT_EQ(popup->StaticText1->text(),
              "Installed firmware does not support auto-detect feature! Please upgrade to the "
              "latest version.");
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(page->Button11->isEnabledTo(form1.get()));
    EXPECT_FALSE(page->Timer_timeout5s.isActive());
    EXPECT_FALSE(form1->isEnabled());

    Click(popup->Button1);
    EXPECT_TRUE(form1->isEnabled());
    // A late report still comes, and replaces the message.
    peer.Send(ReportFrame(0x0, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return popup->isVisible(); }));
    EXPECT_TRUE(popup->StaticText1->text().startsWith("No CAN data detected!"));
}

// The end of a text line in front of the report (CR LF, a "length" of 13 and then 10) on a bus
// that sends nothing more: the report is decoded from the bytes already there, not after the
// five seconds that would tell the user to update the firmware.
TEST_F(BusReportPopupTest, AReportBehindTheEndOfATextLineIsNotLostOnAQuietBus)
{
    ConnectLogMode();
    peer.Send("\r\n" + ReportFrame(0x0, 0, 0));
    ASSERT_TRUE(WaitUntil([&] { return !popup->Button1->isHidden(); }));
    EXPECT_EQ(popup->StaticText1->text(),
              "No CAN data detected! Connected on CAN1 wires in read-write mode with play feature "
              "available.");
    EXPECT_EQ(page->Decoder().Frames(), 1);
    EXPECT_FALSE(page->Timer_timeout5s.isActive());
}

TEST_F(BusReportPopupTest, TheMainWindowTakesInputOnlyWhenNothingHoldsIt)
{
    ConnectLogMode();
    TForm3* overlay = form1->Form3();
    TForm2* dialog = form1->Form2();
    // The popup, then the overlay: the overlay's end leaves the popup's hold.
    overlay->start_WaitState();
    overlay->stop_WaitState();
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_FALSE(dialog->isEnabled());
    // A second start of the popup (a second report) is still one hold.
    popup->start_CanState();
    popup->stop_CanState();
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    // The port dialog is refused in LOG mode: it adds no hold of its own.
    dialog->ShowDialog();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(messages.Texts(), QStringList{"Please disconnect first !"});
    popup->start_CanState();
    popup->stop_CanState();
    EXPECT_TRUE(form1->isEnabled());
    // The T3 dialog comes and goes while the popup holds the main window.
    popup->start_CanState();
    form1->Form6()->ShowThresholds({});
    form1->Form6()->CANCELClick();
    EXPECT_FALSE(form1->isEnabled());
    popup->stop_CanState();
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(BusReportPopupTest, DisconnectDropsAReportNotYetEvaluated)
{
    ConnectLogMode();
    DismissPopup();
    // A report decoded just before the press, its evaluation still to come.
    page->PendingServicePayload = "11 01 00 FA 00 00 ";
    page->Show_can_msg.start();
    bool popupSeen = false;
    bool overlayWithoutMainWindowHold = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        popupSeen = popupSeen || popup->isVisible();
        overlayWithoutMainWindowHold =
            overlayWithoutMainWindowHold || (form1->Form3()->isVisible() && form1->isEnabled());
    });
    watch.start();
    Click(page->start_LOG_mode);
    Delay(100);
    watch.stop();
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(popupSeen);
    EXPECT_FALSE(overlayWithoutMainWindowHold);
    EXPECT_FALSE(page->Show_can_msg.isActive());
    EXPECT_TRUE(form1->isEnabled());
}

}  // namespace
}  // namespace tv::test
