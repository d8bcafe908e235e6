// The reply buffer, the receive pump, the waits and the command exchange, on a real serial port
// whose other side the test holds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fmsmon/OutputPage.h"
#include "link/ComPort.h"
#include "link/Delay.h"
#include "link/Protocol.h"
#include "link/TForm3.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

using namespace std::chrono;

const std::string Frame(FmsControlFrame);

class DeviceLinkTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Start();
    }
    DeviceLink& link() { return form1->Link(); }

    PtyPeer peer;
};

TEST_F(DeviceLinkTest, ReplyInPiecesIsFoundOnceItsLastPieceArrived)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().BeginReplyCapture();
    peer.Send("ve");
    peer.Send("r,1.0", 250);
    peer.Send("\r\nsbaud,115200,0\r\n", 500);
    EXPECT_EQ(link().WaitForReply("sbaud", 3000), 1);
    EXPECT_EQ(link().ReplyBuffer, "ver,1.0\r\nsbaud,115200,0\r\n");
}

TEST_F(DeviceLinkTest, WaitsOnTextAlreadyInTheBuffer)
{
    link().ReplyBuffer = "xx ver, yy";
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(link().WaitForReply("ver,", 2000), 1);
    EXPECT_GE(timer.elapsed(), 110);  // the first 10 ms pause, then 100 ms for the rest
    EXPECT_EQ(link().ReplyBuffer, "xx ver, yy");

    // Below 100 ms there is no tick to wait: it fails at once without looking.
    EXPECT_EQ(link().WaitForReply("ver,", 50), 0);
    EXPECT_EQ(link().WaitForReply("absent", 300), 0);
    EXPECT_EQ(link().ReplyBuffer, "xx ver, yy");

    EXPECT_EQ(link().WaitForReplyAndClear("ver,", 2000), 1);
    EXPECT_EQ(link().ReplyBuffer, "");
    link().ReplyBuffer = "something";
    timer.restart();
    EXPECT_EQ(link().WaitForReplyAndClear("absent", 300), 0);
    EXPECT_GE(timer.elapsed(), 200);  // three ticks end between 200 and 300 ms
    EXPECT_EQ(link().ReplyBuffer, "");
}

TEST_F(DeviceLinkTest, TextArrivingWhileCaptureIsOffIsGoneForGood)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().EndReplyCapture();
    peer.Send("ver,1.0\r\n");
    Delay(400);
    link().BeginReplyCapture();
    EXPECT_EQ(link().WaitForReply("ver,", 500), 0);
    EXPECT_EQ(link().ReplyBuffer, "");
}

TEST_F(DeviceLinkTest, SendDeviceCommandDiscardsUnreadInput)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().Timer_serial.stop();
    link().BeginReplyCapture();
    peer.Answer("#CFG\r\n", "fresh\r\n", 100);
    peer.Send("stale ver,\r\n");
    Delay(300);  // the stale text waits unread in the port
    link().SendDeviceCommand("#CFG");
    link().Timer_serial.start();
    EXPECT_EQ(link().WaitForReply("fresh", 2000), 1);
    EXPECT_EQ(link().ReplyBuffer.find("stale"), std::string::npos) << link().ReplyBuffer;
    EXPECT_EQ(peer.Received(), "#CFG\r\n");
}

TEST_F(DeviceLinkTest, PumpStandsAsideForTheCanDecoderAfterOneLastRead)
{
    QTimer decoder;
    link().SetCanCaptureTimer(&decoder);
    OpenPort(QString::fromStdString(peer.Path()));
    link().BeginReplyCapture();
    peer.Send("first");
    ASSERT_TRUE(WaitUntil([&] { return link().ReplyBuffer == "first"; }));
    decoder.start(1000);
    peer.Send("second");
    ASSERT_TRUE(WaitUntil([&] { return !link().Timer_serial.isActive(); }));
    EXPECT_EQ(link().ReplyBuffer, "firstsecond");
}

TEST_F(DeviceLinkTest, OutputPageShowsOrDropsWhatThePumpReads)
{
    OpenPort(QString::fromStdString(peer.Path()));
    OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    link().BeginReplyCapture();

    peer.Send("dropped\r\n");  // display stopped: the text is read and dropped
    ASSERT_TRUE(WaitUntil([&] { return peer.HeardChunks().empty() && Delay(300) > 0; }));
    EXPECT_EQ(page->Memo2->toPlainText(), "");

    page->start_fms_output->setText("STOP");
    peer.Send("T1,12,");
    ASSERT_TRUE(WaitUntil([&] { return page->Memo2->toPlainText() == "T1,12,"; }));
    peer.Send("34\r\nT2,5\r\n");
    ASSERT_TRUE(WaitUntil([&] { return page->Memo2->toPlainText() == "T1,12,34\nT2,5\n"; }));
    EXPECT_EQ(link().ReplyBuffer, "");
}

// A text longer than the reply buffer's limit, in pieces that a pseudo-terminal takes whole (its
// line discipline alone holds 4096 bytes), each but the last ending in a mark of its own: `head`,
// filler, and `tail` as the last piece.
std::vector<std::string> LongText(const std::string& head, const std::string& tail)
{
    constexpr std::size_t PieceSize = 4096 - 16;
    std::vector<std::string> pieces;
    for (std::size_t size = 0; size <= DeviceLink::ReplyBufferLimit + 200000; size += PieceSize) {
        char mark[16];
        std::snprintf(mark, sizeof mark, "#%08zu\n", pieces.size());
        pieces.push_back(std::string(PieceSize - std::strlen(mark), 'x') + mark);
    }
    pieces.front().insert(0, head);
    pieces.push_back(tail);
    return pieces;
}

// Sends pieces to the program one after the other, each once the program's reply buffer ends in
// the piece before. The device drops output nobody reads for a while (as when the port is
// closed); sent all at once, a text that does not fit in the terminal would be dropped from a
// program merely slowed down by a busy machine.
class PacedText {
public:
    PacedText(PtyPeer& peer, const std::string& buffer, std::vector<std::string> pieces)
        : peer_(peer), buffer_(buffer), pieces_(std::move(pieces))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { SendNext(); });
        timer_.start(1);
        SendNext();
    }

private:
    void SendNext()
    {
        if (sent_ == pieces_.size()) {
            timer_.stop();
            return;
        }
        if (sent_ > 0 && !buffer_.ends_with(Mark(pieces_[sent_ - 1])))
            return;
        peer_.Send(pieces_[sent_++]);
    }
    static std::string Mark(const std::string& piece) { return piece.substr(piece.size() - 10); }

    PtyPeer& peer_;
    const std::string& buffer_;
    std::vector<std::string> pieces_;
    std::size_t sent_ = 0;
    QTimer timer_;
};

TEST_F(DeviceLinkTest, ReplyBufferStaysBoundedButNeverDuringAWait)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().Timer_serial.setInterval(5);
    link().BeginReplyCapture();
    link().Timer_serial.setInterval(5);

    // A wait in progress sees everything from its start.
    {
        PacedText text(peer, link().ReplyBuffer, LongText("ver,1.0\r\n", "END"));
        EXPECT_EQ(link().WaitForReply("END", 60000), 1);
    }
    EXPECT_EQ(link().ReplyBuffer.substr(0, 9), "ver,1.0\r\n");
    EXPECT_GT(link().ReplyBuffer.size(), DeviceLink::ReplyBufferLimit);

    // Left alone with capture on, the buffer is cut back to its newest text.
    PacedText text(peer, link().ReplyBuffer, LongText("", "LAST"));
    ASSERT_TRUE(WaitUntil([&] { return link().ReplyBuffer.ends_with("LAST"); }, 60000));
    EXPECT_LE(link().ReplyBuffer.size(), DeviceLink::ReplyBufferLimit);
}

// A pseudo-terminal has no queue to wait on; the bytes' time on the line at the port's rate is
// still waited out, as a change of rate right after them would garble their tail.
TEST_F(DeviceLinkTest, WaitUntilSentWaitsTheBytesTimeOnTheLine)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().ComPort1.SetBaudRate(2400);
    QElapsedTimer written;
    written.start();
    link().WriteRaw("#RESET\r\n");
    link().WaitUntilSent(8, written);
    EXPECT_GE(written.elapsed(), 34);  // 80 bits at 2400 bps
    EXPECT_TRUE(WaitUntil([&] { return peer.Received() == "#RESET\r\n"; }));
}

TEST_F(DeviceLinkTest, DelayProcessesMessagesAtLeastOnceAndWaitsItsTime)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Delay(0);
    EXPECT_TRUE(ran);
    QElapsedTimer timer;
    timer.start();
    EXPECT_GE(Delay(120), 120);
    EXPECT_GE(timer.elapsed(), 120);
}

// Returns the gap between the ends of the first chunk containing `a` and the first containing `b`.
milliseconds Gap(const std::vector<Heard>& heard, const std::string& a, const std::string& b)
{
    std::string text;
    sim::Clock::time_point ta{}, tb{};
    bool seenA = false;
    for (const Heard& chunk : heard) {
        text += chunk.bytes;
        if (!seenA && text.find(a) != std::string::npos) {
            seenA = true;
            ta = chunk.at;
            text.clear();
        } else if (seenA && text.find(b) != std::string::npos) {
            tb = chunk.at;
            return duration_cast<milliseconds>(tb - ta);
        }
    }
    ADD_FAILURE() << "not heard: " << a << " then " << b;
    return milliseconds(0);
}

TEST_F(DeviceLinkTest, RestoreFmsModeStopsAtTheConfirmation)
{
    OpenPort(QString::fromStdString(peer.Path()));
    // Capture off and the pump slow, as after a plain connect: the confirmation still counts.
    peer.Answer("#FMS\r\n", "FMS Mode\r\n", 30);
    EXPECT_EQ(link().RestoreFmsMode(), FmsRestore::Confirmed);
    EXPECT_EQ(peer.Received(), "#FMS\r\n");
    EXPECT_EQ(link().Timer_serial.interval(), 500);
    EXPECT_TRUE(link().Timer_serial.isActive());
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(DeviceLinkTest, RestoreFmsModeLeavesLogModeAndResetsADeviceInConfigurationMode)
{
    OpenPort(QString::fromStdString(peer.Path()));
    peer.Answer("#CFG\r\n", "ver,HW1_v3.4.44-sha1\r\nsfx,\r\n", 20);
    EXPECT_EQ(link().RestoreFmsMode(), FmsRestore::Restarted);
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().ends_with("#RESET\r\n"); }));
    EXPECT_EQ(peer.Received(), "#FMS\r\n" + Frame + "#CFG\r\n#RESET\r\n");
    const auto heard = peer.HeardChunks();
    EXPECT_GE(Gap(heard, "#FMS\r\n", Frame).count(), 190);  // the 200 ms wait, then 100 ms
    EXPECT_GE(Gap(heard, Frame, "#CFG\r\n").count(), 295);
}

TEST_F(DeviceLinkTest, RestoreFmsModeOnASilentDeviceRestoresTheRate)
{
    link().ComPort1.SetBaudRate(19200);
    OpenPort(QString::fromStdString(peer.Path()));
    EXPECT_EQ(link().RestoreFmsMode(), FmsRestore::Unanswered);
    EXPECT_EQ(peer.Received(), "#FMS\r\n" + Frame + "#CFG\r\n");
    EXPECT_EQ(link().ComPort1.BaudRate(), 19200);
    EXPECT_FALSE(form1->Form3()->isVisible());
}

TEST_F(DeviceLinkTest, RestoreFmsModeWithThePortClosedDoesNothing)
{
    int shows = 0;
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                ++count;
            return false;
        }
    } counter(shows);
    form1->Form3()->installEventFilter(&counter);
    EXPECT_EQ(link().RestoreFmsMode(), FmsRestore::PortClosed);
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(peer.Received(), "");
}

TEST_F(DeviceLinkTest, LostPortIsReportedOnceAndClosed)
{
    OpenPort(QString::fromStdString(peer.Path()));
    link().BeginReplyCapture();
    peer.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !link().ComPort1.Connected(); }));
    Delay(300);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(
        "The serial port " + QString::fromStdString(peer.Path()) + " is no longer available"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_FALSE(link().Timer_serial.isActive());
    // An exchange that goes on waiting on the lost port ends at once.
    EXPECT_THROW(link().WaitForReply("ver,", 200), PortLostError);
    EXPECT_THROW(link().SendDeviceCommand("#CFG"), PortLostError);
    EXPECT_THROW(link().Pause(100), PortLostError);
}

struct OpenFailureRow {
    const char* name;
    QSerialPort::SerialPortError error;
    bool nodeRefused;
    const char* systemReason;
    const char* told;
    System system = System::Posix;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureRow> {};

// The group is named only where the port's node itself refuses this user; a lock file that cannot
// be written (a full disk) is told as the system tells it. Windows has no such group: there a port
// is refused while another program holds it.
TEST_P(OpenFailureTest, NamesTheCauseTheUserCanActOn)
{
    const OpenFailureRow& row = GetParam();
    EXPECT_EQ(OpenFailureReason(row.error, "Permission error while locking the device",
                                row.nodeRefused, QString::fromLatin1(row.systemReason), row.system)
                  .toStdString(),
              row.told);
}

constexpr const char* HeldByAnotherProgram =
    "Access denied: another program has the port open (close it there first), or this user may "
    "not use it.";

INSTANTIATE_TEST_SUITE_P(
    Causes, OpenFailureTest,
    ::testing::Values(
        OpenFailureRow{"nodeRefused", QSerialPort::PermissionError, true, "Permission denied",
                       "Permission denied: this user may not use the port (on Linux, add the "
                       "user to the \"dialout\" group and log in again)."},
        OpenFailureRow{"lockFileOnAFullDisk", QSerialPort::PermissionError, false,
                       "File too large",
                       "Permission error while locking the device (File too large)."},
        OpenFailureRow{"noSystemReason", QSerialPort::PermissionError, false, "",
                       "Permission error while locking the device."},
        OpenFailureRow{"gone", QSerialPort::DeviceNotFoundError, false, "",
                       "The port does not exist (was the adapter unplugged?)."},
        OpenFailureRow{"windowsAccessDenied", QSerialPort::PermissionError, true, "",
                       HeldByAnotherProgram, System::Windows},
        OpenFailureRow{"windowsAccessDeniedWithAReason", QSerialPort::PermissionError, false,
                       "Access is denied.", HeldByAnotherProgram, System::Windows},
        OpenFailureRow{"windowsGone", QSerialPort::DeviceNotFoundError, true, "",
                       "The port does not exist (was the adapter unplugged?).", System::Windows}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
