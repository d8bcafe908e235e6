// The "CAN bus input" page against a scripted device: CONNECT and DISCONNECT with their exact
// bytes, the live list and the counters, the page guard, and a port that goes away.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "CanPageFixture.h"
#include "app/ProgramContext.h"
#include "canmon/CanLines.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "support/ScriptedFiles.h"

namespace tv::test {
namespace {

using CanBusPageTest = CanPageTest;

const std::string ExitFrame(FmsControlFrame);

TEST_F(CanBusPageTest, StartsNotConnected)
{
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_EQ(page->Button10->text(), "Clear");
    EXPECT_EQ(page->LabeledEdit8->text(), "0");
    EXPECT_TRUE(page->LabeledEdit8->isReadOnly());
    EXPECT_EQ(Find<QLabel>(page, "LabeledEdit8Label")->text(), "Frames Count");
    EXPECT_EQ(Find<QLabel>(page, "BadFramesCountLabel")->text(), "Bad frames");
    EXPECT_EQ(Find<QLabel>(page, "FrameRateLabel")->text(), "Frames/s");
    EXPECT_TRUE(page->CheckBox_can_file->isEnabled());
    EXPECT_FALSE(page->Button_send_can->isEnabled());
    EXPECT_TRUE(page->Button11->isEnabled());
    EXPECT_EQ(page->Show_can_msg.interval(), 50);
    EXPECT_EQ(page->Timer_timeout5s.interval(), 5000);
    EXPECT_EQ(page->Decoder().Timer_can_capture.interval(), 5);
    // Even an empty list has its header row, so row counts in these tests are identifiers plus
    // one.
    EXPECT_EQ(Rows(), QStringList{"DD MM YYYY     Time      IdLen   ID         Len  Data"});
}

TEST_F(CanBusPageTest, ConnectEntersLogModeAndWaitsForTheBusReport)
{
    ConnectLogMode();
    // Received() is compared whole, so a byte too many or in another order fails: the exit frame
    // twice, then #FMS, then #LOG.
    EXPECT_EQ(peer.Received(), ExitFrame + ExitFrame + "#FMS\r\n#LOG\r\n");
    EXPECT_TRUE(form1->Context().LogModeActive);
    // In LOG mode the decoder runs and the serial pump rests; DISCONNECT swaps them back.
    EXPECT_FALSE(form1->Link().Timer_serial.isActive());
    EXPECT_TRUE(page->Decoder().Running());
    // (The popup holds the main window: each control as the page itself has it.)
    EXPECT_FALSE(page->CheckBox_can_file->isEnabledTo(form1.get()));
    EXPECT_TRUE(page->Button_send_can->isEnabledTo(form1.get()));
    EXPECT_TRUE(page->Timer_timeout5s.isActive());
    EXPECT_FALSE(form1->Form3()->isVisible());
    // The popup scans, without a button, and holds the main window and the port dialog.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->StaticText1->text(),
              QString::fromUtf8("Scanning for CAN Data. Please wait\u2026"));
    EXPECT_TRUE(popup->Button1->isHidden());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_FALSE(form1->Form2()->isEnabled());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

TEST_F(CanBusPageTest, WithoutTheLogModeAnswerTheDeviceIsNotConnected)
{
    OpenPort(QString::fromStdString(peer.Path()));  // a device that never answers
    Click(page->start_LOG_mode);
    // Comparing the whole list also proves that there is exactly one message, which makes shown[0]
    // below a valid index.
    ASSERT_EQ(messages.Texts(), QStringList{"Error entering in LOG mode !\r\n"
                                            "Please check connections with FMS interface"});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(form1->Context().LogModeActive);
    EXPECT_FALSE(page->Decoder().Running());
    // Capture stays on with the pump at 200 ms, until the next page change.
    EXPECT_TRUE(form1->Link().ReplyCaptureActive);
    EXPECT_EQ(form1->Link().Timer_serial.interval(), 200);
    EXPECT_TRUE(form1->Link().Timer_serial.isActive());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(CanBusPageTest, WithThePortClosedItAsksForAPortFirst)
{
    Click(page->start_LOG_mode);
    ASSERT_EQ(messages.Texts(), QStringList{"Please connect to serial port first!"});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(form1->Form2()->isVisible());
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_EQ(peer.Received(), "");
}

TEST_F(CanBusPageTest, EachIdentifierHasOneLineShowingItsNewestFrameAndEveryFrameCounts)
{
    ConnectLogMode();
    // DismissPopup brings in the bus report, which the decoder counts as a frame but the list
    // leaves out. Hence the 1 + in the frame counts, while the extra one in the row counts is the
    // header.
    DismissPopup();
    // The last argument of Frame shows up as the first data byte, so the 04 in each tail marks the
    // frame of round 4. An 11-bit identifier is still shown as four bytes, 0x384 as 00 00 03 84.
    const struct {
        bool extended;
        std::uint32_t id;
        const char* tail;  // the line after its time stamp, for the frame of round 4
    } ids[] = {{true, 0x18FEF100, "29  18 FE F1 00   8   04 01 02 03 04 05 06 07 "},
               {false, 0x384, "11  00 00 03 84   8   04 01 02 03 04 05 06 07 "},
               {true, 0x0CF00400, "29  0C F0 04 00   8   04 01 02 03 04 05 06 07 "}};
    std::string round0;
    for (const auto& id : ids)
        round0 += Frame(id.extended, id.id, 0);
    peer.Send(round0);
    WaitForFrames(1 + 3);  // the report counts too
    ASSERT_TRUE(WaitForRows(4));

    std::string rest;
    for (int round = 1; round <= 4; ++round)
        for (const auto& id : ids)
            rest += Frame(id.extended, id.id, round);
    peer.Send(rest);
    WaitForFrames(1 + 15);
    // The size is tested first because Rows()[1] needs a second row. The list can trail the
    // decoder, so the row is waited for even though all 16 frames have been counted.
    ASSERT_TRUE(WaitUntil([&] { return Rows().size() == 4 && Rows()[1].endsWith(ids[0].tail); }))
        << Rows().join("\n").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return page->LabeledEdit8->text() == "16"; }));
    const QStringList rows = Rows();
    // The stamp is 10 + 1 + 12 characters and four spaces, 27 in all, which is why left(27) and
    // mid(27) cut the row just before the identifier length.
    const QRegularExpression stamp("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}    $");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(stamp.match(rows[i + 1].left(27)).hasMatch()) << rows[i + 1].toStdString();
        EXPECT_EQ(rows[i + 1].mid(27), ids[i].tail);
    }
    EXPECT_EQ(page->BadFramesCount->text(), "0");  // nothing of "LOG mode" reached the decoder
}

TEST_F(CanBusPageTest, ABadByteCostsOneFrameAndCountsAsOneBadFrame)
{
    ConnectLogMode();
    DismissPopup();
    std::string stream;
    for (int i = 0; i < 20; ++i)
        stream += Frame(true, 0x18FEF100 + static_cast<std::uint32_t>(i % 4), i);
    // An extended frame with eight data bytes takes 14 bytes here, so the eighth starts at 98 and
    // byte 107 is hit. Flipping one bit leaves the length of the stream as it was, so the frames
    // behind it keep their places.
    stream[14 * 7 + 9] ^= 0x40;  // a data byte of the eighth frame
    peer.Send(stream.substr(0, 20));  // in two pieces, the first ending inside a frame
    peer.Send(stream.substr(20), 30);
    WaitForFrames(1 + 19);
    ASSERT_TRUE(WaitUntil([&] { return page->BadFramesCount->text() == "1"; }));
    // Four identifiers and the header. The damaged frame has i = 7 and thus the fourth identifier,
    // which other frames carry too, so no row is lost.
    EXPECT_EQ(Rows().size(), 5);
}

// DISCONNECT with and without the device's answer to "#CFG".
struct DisconnectCase {
    const char* name;
    bool answersCfg;
    const char* expected;  // what the device hears after the exit frame
};

class DisconnectTest : public CanPageTest, public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(DisconnectTest, LeavesLogModeAtTheLinksRate)
{
    if (GetParam().answersCfg)
        peer.Answer("#CFG\r\n", "ver,ORVEX FMS HW2.1\r\n");
    form1->Link().ComPort1.SetBaudRate(19200);
    ConnectLogMode();
    DismissPopup();
    peer.Send(Frame(true, 0x18FEF100, 1) + Frame(false, 0x384, 2));
    WaitForFrames(3);
    const std::size_t before = peer.Received().size();
    // A button the program checked is no rate of the link's.
    form1->Form2()->RadioButton[6]->setChecked(true);

    Click(page->start_LOG_mode);
    EXPECT_EQ(HeardSince(before), ExitFrame + GetParam().expected);
    EXPECT_EQ(form1->Link().ComPort1.BaudRate(), 19200);
    const auto speed = [&] { return peer.With([](ScriptedDevice& d) { return d.speed; }); };
    EXPECT_TRUE(WaitUntil([&] { return speed() == 19200; }));
    if (GetParam().answersCfg) {
        // "#RESET" half a second after the answer, not sooner.
        const auto heard = peer.HeardChunks();
        const auto at = [&](const std::string& text) {
            for (const Heard& h : heard)
                if (h.bytes.find(text) != std::string::npos)
                    return h.at;
            return sim::Clock::time_point{};
        };
        EXPECT_GE(at("#RESET") - at("#CFG"), std::chrono::milliseconds(500));
    }
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(form1->Context().LogModeActive);
    EXPECT_FALSE(page->Decoder().Running());
    EXPECT_FALSE(page->Decoder().Timer_can_capture.isActive());
    EXPECT_TRUE(form1->Link().Timer_serial.isActive());
    EXPECT_EQ(form1->Link().Timer_serial.interval(), 100);
    EXPECT_TRUE(page->CheckBox_can_file->isEnabled());
    EXPECT_FALSE(page->Button_send_can->isEnabled());
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    // The list and the counter stay until Clear.
    EXPECT_EQ(page->LabeledEdit8->text(), "3");
    EXPECT_EQ(page->FrameRate->text(), "0");
    EXPECT_EQ(Rows().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DisconnectTest,
    ::testing::Values(DisconnectCase{"Answering", true, "#CFG\r\n#RESET\r\n"},
                      DisconnectCase{"Silent", false, "#CFG\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanBusPageTest, PageGuardHoldsForTheTabsAndTheMenu)
{
    ConnectLogMode();
    DismissPopup();
    QAction* fmsInterface = Find<QAction>(form1.get(), "MenuItem12");
    ClickTab(0);
    EXPECT_EQ(form1->TpageControl1->currentWidget(), page);
    // The menu item is a second way to change the page, separate from the tab bar, and must meet
    // the same guard; each refusal shows one message, two in all.
    fmsInterface->trigger();
    EXPECT_EQ(form1->TpageControl1->currentWidget(), page);
    EXPECT_EQ(messages.Texts(),
              QStringList({"Please disconnect first !", "Please disconnect first !"}));
    EXPECT_TRUE(form1->Context().LogModeActive);

    Click(page->start_LOG_mode);
    messages.shown.clear();
    fmsInterface->trigger();
    EXPECT_EQ(form1->TpageControl1->currentIndex(), 0);
    ClickTab(1);
    ClickTab(3);
    EXPECT_EQ(form1->TpageControl1->currentIndex(), 3);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CanBusPageTest, ClearAndADoubleClickEmptyTheListAndTheCounters)
{
    ConnectLogMode();
    DismissPopup();
    // The explicit length is needed: from the literal alone std::string would stop at the zero and
    // be empty.
    peer.Send(Frame(true, 0x18FEF100, 1) + Frame(false, 0x384, 2) + std::string("\x00", 1));
    ASSERT_TRUE(WaitForRows(3));
    // Waiting until the page shows all three frames, the report among them, makes sure that none
    // is still to be displayed when Clear is pressed.
    ASSERT_TRUE(WaitUntil([&] { return page->LabeledEdit8->text() == "3"; }));

    Click(page->Button10);
    EXPECT_EQ(Rows(), QStringList{QString::fromLatin1(CanListHeader.data())});
    EXPECT_EQ(page->LabeledEdit8->text(), "0");
    EXPECT_EQ(page->BadFramesCount->text(), "0");
    // Only what comes after Clear is listed.
    peer.Send(Frame(false, 0x3E8, 3));
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_TRUE(Rows()[1].contains("  00 00 03 E8  "));
    ASSERT_TRUE(WaitUntil([&] { return page->LabeledEdit8->text() == "1"; }));

    // A double click below the last line.
    QWidget* area = page->ListBox1->viewport();
    // Two rows do not fill the viewport, so a point 5 pixels above its lower edge lies under the
    // last row and hits no item.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(20, area->height() - 5));
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_EQ(page->LabeledEdit8->text(), "0");
    EXPECT_EQ(page->ListBox1->currentRow(), 0);
}

// The port closes under LOG mode: the page ends LOG mode on its side and lets the user go on.
struct ClosedCase {
    const char* name;
    const char* how;
};

class PortClosedTest : public CanPageTest, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(PortClosedTest, EndsLogModeOnThisSide)
{
    ConnectLogMode();
    const std::string how = GetParam().how;
    // On the first way the popup is still up, so it must close and release the main window by
    // itself; the second dismisses it beforehand and checks the bytes sent on closing.
    if (how == "unplug") {
        peer.Unplug();  // while the popup is still scanning
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
        EXPECT_TRUE(messages.shown[0].text.contains("is no longer available"));
    } else {
        DismissPopup();
        const std::size_t before = peer.Received().size();
        // The user cannot reach the dialog in LOG mode; should it disconnect all the same, the
        // page follows.
        form1->Form2()->CONNECTClick();
        EXPECT_EQ(HeardSince(before), ExitFrame + ExitFrame);
        EXPECT_FALSE(form1->Link().ComPort1.Connected());
    }
    EXPECT_LE(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(form1->Context().LogModeActive);
    EXPECT_FALSE(page->Decoder().Running());
    EXPECT_FALSE(page->Decoder().Timer_can_capture.isActive());
    EXPECT_FALSE(page->Timer_timeout5s.isActive());
    EXPECT_TRUE(page->CheckBox_can_file->isEnabled());
    EXPECT_FALSE(page->Button_send_can->isEnabled());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    // Nothing holds the user on the page any more.
    const std::size_t shown = messages.shown.size();
    // In LOG mode this click would be refused with a message; the page change and the unchanged
    // count show that the guard has let go.
    ClickTab(0);
    EXPECT_EQ(form1->TpageControl1->currentIndex(), 0);
    EXPECT_EQ(messages.shown.size(), shown);
}

INSTANTIATE_TEST_SUITE_P(Ways, PortClosedTest,
                         ::testing::Values(ClosedCase{"AdapterPulledOut", "unplug"},
                                           ClosedCase{"PortDialogDisconnect", "dialog"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Capture lines of a connection go to that connection's file, all of them, and no further.
class CaptureQueueTest : public CanPageTest {
protected:
    void SetUp() override
    {
        // The base goes first, since page comes from it. The file name has to be set before the
        // box is ticked, because ticking is what takes the name over into CaptureFileName.
        CanPageTest::SetUp();
        files.next = FolderPath() + "/first.log";
        page->CheckBox_can_file->setChecked(true);
        ASSERT_EQ(page->CaptureFileName, files.next);
    }
    // Connects, then takes `count` frames with no refresh tick in between.
    void CaptureWithoutRefresh(int count)
    {
        ConnectLogMode();
        DismissPopup();
        ASSERT_TRUE(WaitUntil([&] { return page->CaptureLines.empty(); }));  // the report's line
        // Far below zero, the tick count cannot reach the next refresh while the frames come in,
        // so their lines stay queued. It is set only after the wait above, which itself needs a
        // refresh to empty the queue.
        page->Decoder().CaptureTickCount = -100000;
        std::string stream;
        for (int i = 0; i < count; ++i)
            stream += Frame(true, 0x18FEF100, i);
        peer.Send(stream);
        WaitForFrames(1 + count);
        ASSERT_EQ(page->CaptureLines.size(), static_cast<std::size_t>(count));
    }
    QStringList FileLines()
    {
        QFile file(page->CaptureFileName);
        // An unreadable file gives one line naming it, which is fewer than any of the tests
        // expect.
        if (!file.open(QIODevice::ReadOnly))
            return {"cannot read " + page->CaptureFileName};
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
        // Splitting "a\r\nb\r\n" gives a, b and an empty last piece; that this piece is empty
        // proves that the file ends with a complete line.
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }

    ScriptedFiles files;
};

TEST_F(CaptureQueueTest, DisconnectWritesTheQueuedLines)
{
    CaptureWithoutRefresh(5);
    Click(page->start_LOG_mode);
    EXPECT_TRUE(page->CaptureLines.empty());  // nothing left for a later capture file
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 1 + 5);
    for (int i = 0; i < 5; ++i) {
        StreamFrameTexts texts;
        DescribeStreamFrame(Frame(true, 0x18FEF100, i), texts);
        // A line has 18 characters in front, a space, and the raw text from index 19 on; lines[0]
        // belongs to the bus report.
        EXPECT_EQ(lines[1 + i].mid(19), QString::fromStdString(texts.raw));
        EXPECT_EQ(lines[1 + i][18], ' ');
    }
}

TEST_F(CaptureQueueTest, ClosingTheProgramWritesTheQueuedLines)
{
    CaptureWithoutRefresh(4);
    // Closed while still in LOG mode, without DISCONNECT, so closing itself has to get the queue
    // written.
    form1->close();
    EXPECT_EQ(FileLines().size(), 1 + 4);
}

TEST_F(CaptureQueueTest, RefreshTicksWriteTheQueue)
{
    ConnectLogMode();
    peer.Send(Frame(true, 0x18FEF100, 1) + Frame(false, 0x384, 2));
    // The popup is left scanning and no report has come, so two frames mean a count of 2 and two
    // lines in the file, without the 1 + of the other tests.
    WaitForFrames(2);
    ASSERT_TRUE(WaitUntil([&] { return page->CaptureLines.empty(); }));
    EXPECT_EQ(FileLines().size(), 2);
}

}  // namespace
}  // namespace tv::test
