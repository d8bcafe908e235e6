// Capture to a file, candump export and playback on the CAN page, against a scripted device.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>

#include "CanPageFixture.h"
#include "app/SettingsFile.h"
#include "canmon/CanLines.h"
#include "canmon/CandumpLog.h"
#include "canmon/HexText.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "support/HexBytes.h"
#include "support/ScriptedFiles.h"

namespace tv::test {
namespace {

// HeardUntilDisconnect cuts the device's input at the first occurrence of these bytes, so whatever
// stands before them counts as played.
const std::string ExitFrame(FmsControlFrame);
constexpr unsigned Playable = 0x0;  // the bus report's state that allows playback

// Adds scripted file dialogs to the CAN page fixture. The playback tests share one order: write or
// capture a file, Choose it, ConnectLogMode, DismissPopup, note peer.Received().size(), then press
// Button11. The size is noted after connecting so that the bytes of the connection itself are not
// taken for played frames.
class CapturePlayTest : public CanPageTest {
protected:
    QString Path(const QString& name) const { return FolderPath() + "/" + name; }
    // The file is closed when `file` goes out of scope, so the bytes are on disk before the page
    // opens it. It is opened without text translation, which keeps "\r\n" and "\n" exactly as a
    // test wrote them. A failed ASSERT here leaves only this helper, not the calling test.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened gives "cannot read" instead of an empty array, so a test that
    // expects an empty file does not pass on a missing one.
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("cannot read");
    }
    // The user ticks "Capture in file" or "Play by file" and the dialog answers `path`.
    void Choose(QCheckBox* box, const QString& path)
    {
        files.next = path;
        // A box that is already checked emits nothing on setChecked(true). Clearing it first makes
        // the second call a real change, so the dialog is asked for again on a second choice. An
        // empty `path` stands for a cancelled dialog.
        box->setChecked(false);
        box->setChecked(true);
    }
    // Plays until the device has heard `bytes` bytes since `from`, then presses STOP PLAY.
    void PlayUntilHeard(std::size_t from, std::size_t bytes)
    {
        Click(page->Button11);
        ASSERT_EQ(page->Button11->text(), "STOP PLAY") << messages.Texts().join("|").toStdString();
        // The comparison is "at least" because playback goes on while the test polls, and more
        // bytes may arrive between two looks. The exact content is checked later by the caller.
        ASSERT_TRUE(WaitUntil([&] { return HeardSince(from).size() >= bytes; }));
        Click(page->Button11);
        EXPECT_EQ(page->Button11->text(), "START PLAY");
        EXPECT_FALSE(page->Timer_can_send.isActive());
    }
    // What the device heard from `from` on, up to DISCONNECT's exit frame.
    std::string HeardUntilDisconnect(std::size_t from)
    {
        // The same button connects and disconnects, so the page must be connected when this is
        // called. The exit frame sent on DISCONNECT marks the end of playback in the device's
        // input.
        Click(page->start_LOG_mode);
        const std::string heard = HeardSince(from);
        const std::size_t exit = heard.find(ExitFrame);
        EXPECT_NE(exit, std::string::npos);
        // Without an exit frame `exit` is npos and substr returns everything heard. The EXPECT
        // above has then already failed the test, but the caller can still compare the bytes.
        return heard.substr(0, exit);
    }

    // `next` is the answer of the following dialog, `requests` collects the dialogs asked for, and
    // `during` runs inside a request, after that request has been recorded, so it can pick the
    // answer by count.
    ScriptedFiles files;
};

// Whole repeats of `frames`, ending after any whole frame.
void ExpectRepeats(const std::string& heard, const std::string& frames)
{
    // An empty `frames` would make the modulo below divide by zero.
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(heard.size(), 2 * frames.size()) << "the file was not repeated";
    // Each byte is compared with the byte at the same place in the repeated file. With 12 bytes of
    // frames, byte 26 of the input must equal byte 2 of the frames.
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], frames[i % frames.size()]) << "at byte " << i;
    // The last frame heard is whole.
    const std::size_t end = heard.size() % frames.size();
    // The first byte of a frame is its whole length, so adding it steps from frame to frame. With
    // frames of 6 and 6 bytes and 30 bytes heard, `end` is 6 and the walk stops at 6. With 27
    // heard, `end` is 3, the walk jumps from 0 to 6 and the check fails. A length byte of zero
    // would keep the loop from ending.
    std::size_t boundary = 0;
    while (boundary < end)
        boundary += static_cast<unsigned char>(frames[boundary]);
    EXPECT_EQ(boundary, end) << "a frame cut short";
}

// With `candump` false the capture file itself is played. With true it is first exported, and the
// exported file is played.
struct RoundTripCase {
    const char* name;
    bool candump;
};

// Both formats go through the same capture and the same playback checks; only the file played and
// the bytes expected from it differ.
class RoundTripTest : public CapturePlayTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, ACapturePlaysBackByteForByteAndRepeats)
{
    Choose(page->CheckBox_can_file, Path("capture.log"));
    ASSERT_TRUE(page->CheckBox_can_file->isChecked());
    EXPECT_EQ(page->Edit23->text(), QDir::toNativeSeparators(Path("capture.log")));
    EXPECT_EQ(files.requests.back().filter, "Orvex log file (*.log)");
    ConnectLogMode();
    const std::string report = ReportFrame(Playable, 250, 0);
    DismissPopup(Playable);
    const std::string traffic = Frame(true, 0x18FEF100, 1) + Frame(false, 0x384, 2) +
                                BuildStreamFrame(false, 0x7FF, "\x01") +
                                BuildStreamFrame(true, 0x123, "");
    peer.Send(traffic);
    WaitForFrames(1 + 4);
    Click(page->start_LOG_mode);  // DISCONNECT writes what is queued

    QString played = Path("capture.log");
    // The bus report is captured, but it is the device's own: it is not played back to it.
    std::string expected = traffic;
    if (GetParam().candump) {
        const QStringList answers{Path("capture.log"), Path("dump.log")};
        const int asked = static_cast<int>(files.requests.size());
        files.during = [&] {
            files.next = answers.value(static_cast<int>(files.requests.size()) - asked - 1);
        };
        Click(page->ExportCandump);
        files.during = nullptr;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith("4 frames saved to"))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[0].text.endsWith(
            "1 service frame and 0 lines that are no CAN frame were left out."))
            << messages.shown[0].text.toStdString();
        messages.shown.clear();
        const QList<QByteArray> lines = ReadFile(Path("dump.log")).split('\n');
        ASSERT_EQ(lines.size(), 5);
        EXPECT_TRUE(lines[0].endsWith(") can0 18FEF100#0101020304050607")) << lines[0].data();
        EXPECT_TRUE(lines[1].endsWith(") can0 384#0201020304050607"));
        EXPECT_TRUE(lines[2].endsWith(") can0 7FF#01"));
        EXPECT_TRUE(lines[3].endsWith(") can0 00000123#"));
        played = Path("dump.log");
    }

    Choose(page->CheckBox36, played);
    EXPECT_TRUE(page->Edit24->isReadOnly());
    // The lines are counted aside; until then the page shows the line alone.
    const QString counted = GetParam().candump ? "line 0 of 4" : "line 0 of 5";
    EXPECT_TRUE(WaitUntil([&] { return page->PlayProgress->text() != "line 0"; }));
    EXPECT_EQ(page->PlayProgress->text(), counted);
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    PlayUntilHeard(before, 2 * expected.size() + 3);
    ExpectRepeats(HeardUntilDisconnect(before), expected);
    // The capture's bus report is the device's own: not sent back, and counted on the progress
    // line rather than in a box after every STOP PLAY of a capture.
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(page->PlayProgress->text().endsWith("; 1 service frame not sent"),
              !GetParam().candump)
        << page->PlayProgress->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTripCase{"CaptureFile", false},
                                           RoundTripCase{"CandumpLog", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// START PLAY refuses in this order: port, file, connection, then a file with no frame.
struct RefusalCase {
    const char* name;
    bool portOpen;
    bool fileChosen;
    bool fileDeleted;
    const char* message;
    bool noFrame = false;  // the file holds no frame to play
};

class RefusalTest : public CapturePlayTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, StartPlayRefuses)
{
    const RefusalCase& c = GetParam();
    WriteFile(Path("play.log"),
              c.noFrame ? "Notes of the bench\r\n" : "0045640.5123456789 06A123AABB2F\r\n");
    if (c.fileChosen)
        Choose(page->CheckBox36, Path("play.log"));
    if (c.fileDeleted)
        QFile::remove(Path("play.log"));
    if (c.portOpen)
        OpenDevicePort();
    const std::size_t before = peer.Received().size();
    Click(page->Button11);
    ASSERT_EQ(messages.Texts(), QStringList{c.message});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(form1->Form2()->isVisible(), !c.portOpen);
    EXPECT_EQ(page->Button11->text(), "START PLAY");
    EXPECT_FALSE(page->Timer_can_send.isActive());
    EXPECT_EQ(HeardSince(before), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"PortClosed", false, true, false, "Please connect to serial port first!"},
        RefusalCase{"NoPlayFile", true, false, false, "Input file is not existing"},
        RefusalCase{"PlayFileDeleted", true, true, true, "Input file is not existing"},
        RefusalCase{"NotConnected", true, true, false, "Please connect in CAN log mode."},
        RefusalCase{"NotConnectedWithAFileOfNoFrame", true, true, false,
                    "Please connect in CAN log mode.", true},
        RefusalCase{"PortClosedWithAFileOfNoFrame", false, true, false,
                    "Please connect to serial port first!", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both outcomes use the same capture and the same earlier dump. Only the cancelled one presses
// Cancel, so the difference in dump.log comes from that alone.
struct LargeExportCase {
    const char* name;
    bool cancel;
};

class LargeExportTest : public CapturePlayTest,
                        public ::testing::WithParamInterface<LargeExportCase> {};

// A capture too large to convert in one breath goes out behind a progress bar; Cancel keeps the
// file that was there before.
TEST_P(LargeExportTest, ALargeCaptureIsExportedBehindAProgressBar)
{
    std::string hex;
    for (char c : Frame(true, 0x18FEF100, 1))
        AppendHexByte(hex, static_cast<std::uint8_t>(c));
    const std::string line = FormatCaptureLine({2026, 12, 15, 10, 0, 0, 0}, hex) + "\n";
    // The division drops less than one line, so the 1000 lines on top put the file well over the
    // limit above which the export shows its progress.
    const qint64 frames = CanBusPage::CandumpExportProgressBytes / qint64(line.size()) + 1000;
    std::string capture;
    for (qint64 i = 0; i < frames; ++i)
        capture += line;
    WriteFile(Path("capture.log"), QByteArray::fromStdString(capture));
    WriteFile(Path("dump.log"), "the earlier dump\n");

    const QStringList answers{Path("capture.log"), Path("dump.log")};
    // No dialog was asked for before the export here, so the first request makes the size 1 and
    // gives answer 0, the capture, and the second gives answer 1, the dump.
    files.during = [&] { files.next = answers.value(static_cast<int>(files.requests.size()) - 1); };
    int shownAt = -1;
    // The click below does not return until the export is over, so the progress bar can only be
    // observed from inside. A zero-interval timer fires whenever the export lets events through.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = page->findChild<QProgressDialog*>("CandumpExportProgress");
        if (!progress || !progress->isVisible() || shownAt >= 0)
            return;
        // The first value seen is kept, and a `shownAt` of zero or more stops later ticks, so
        // Cancel is pressed once at most. Left at -1, it means that no visible bar was ever found.
        shownAt = progress->value();
        if (GetParam().cancel)
            progress->cancel();
    });
    watch.start(0);
    Click(page->ExportCandump);
    watch.stop();

    EXPECT_GE(shownAt, 0) << "no progress bar";
    EXPECT_EQ(page->findChild<QProgressDialog*>("CandumpExportProgress"), nullptr);
    // The pattern also matches names that go on after ".log", so a temporary file left beside the
    // dump would show up as a third entry, after a cancelled export as well as after a finished
    // one.
    EXPECT_EQ(QDir(FolderPath()).entryList({"*.log*"}, QDir::Files),
              (QStringList{"capture.log", "dump.log"}));
    if (GetParam().cancel) {
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
        // Cancelling leaves the earlier content byte for byte, so the export must not write into
        // the old file before it is complete.
        EXPECT_EQ(ReadFile(Path("dump.log")), "the earlier dump\n");
        return;
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QString::number(frames) + " frames saved to"))
        << messages.shown[0].text.toStdString();
    const QByteArray dump = ReadFile(Path("dump.log"));
    EXPECT_EQ(dump.count('\n'), frames);
    EXPECT_TRUE(dump.endsWith(") can0 18FEF100#0101020304050607\n"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LargeExportTest,
                         ::testing::Values(LargeExportCase{"Completed", false},
                                           LargeExportCase{"Cancelled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With "Recorded timing" a frame leaves no earlier than its recorded distance from the first.
TEST_F(CapturePlayTest, RecordedTimingKeepsTheFramesApart)
{
    // Three frames of equal length at 0, 400 and 800 ms. Their counters run 1, 2, 3, so a frame
    // sent out of order would differ in content.
    std::string capture;
    std::string frames;
    for (const int ms : {0, 400, 800}) {
        const std::string frame = Frame(true, 0x18FEF100, ms / 400 + 1);
        std::string hex;
        for (char c : frame)
            AppendHexByte(hex, static_cast<std::uint8_t>(c));
        capture += FormatCaptureLine({2026, 12, 15, 10, 0, 0, ms}, hex) + "\r\n";
        frames += frame;
    }
    WriteFile(Path("timed.log"), QByteArray::fromStdString(capture));
    Choose(page->CheckBox36, Path("timed.log"));
    page->RecordedTiming->setChecked(true);
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    PlayUntilHeard(before, frames.size());
    ASSERT_EQ(HeardSince(before).substr(0, frames.size()), frames);

    // When the first byte of each frame arrived.
    std::vector<sim::Clock::time_point> starts;
    // `at` is the position in all that the device has heard, counted across chunks, so it can be
    // compared with `before`. Frames may be split or joined in chunks; a frame's first byte is
    // found by its offset being a multiple of the frame size, and its time is that of the chunk it
    // came in. Only the first pass is recorded.
    std::size_t at = 0;
    const std::size_t frameSize = frames.size() / 3;
    for (const Heard& chunk : peer.HeardChunks()) {
        for (std::size_t i = 0; i < chunk.bytes.size(); ++i, ++at)
            if (at >= before && (at - before) % frameSize == 0 && starts.size() < 3)
                starts.push_back(chunk.at);
    }
    ASSERT_EQ(starts.size(), 3u);
    const auto apart = [&](int i) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(starts[i] - starts[0]).count();
    };
    // Slack for the first frame being slower on its way through the port than the others.
    EXPECT_GE(apart(1), 300);
    // Only lower limits are checked, 100 ms below the recorded 400 and 800. A busy machine may
    // deliver later, which is no error.
    EXPECT_GE(apart(2), 700);
}

// One frame per playback tick, the end of the file included: a one-line file plays its frame on
// every tick, and a longer one has no gap between its passes. The ticks are run by hand, each
// once the last frame has left the port, so that no clock decides what is counted.
struct PaceCase {
    const char* name;
    QByteArray content;
    std::vector<std::string> frames;  // what each pass plays, in order
};

void PrintTo(const PaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlaybackPaceTest : public CapturePlayTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(PlaybackPaceTest, EveryTickSendsOneFrameAcrossTheEndOfTheFile)
{
    const PaceCase& c = GetParam();
    WriteFile(Path("pace.log"), c.content);
    Choose(page->CheckBox36, Path("pace.log"));
    ConnectLogMode();
    DismissPopup(Playable);
    Click(page->Button11);
    ASSERT_EQ(page->Button11->text(), "STOP PLAY") << messages.Texts().join("|").toStdString();
    page->Timer_can_send.stop();
    ComPort& port = form1->Link().ComPort1;
    ASSERT_TRUE(WaitUntil([&] { return port.UnsentBytes() == 0; }));
    // A tick the timer ran before it was stopped has sent its frame: counting starts after it.
    const std::size_t before = peer.Received().size();
    std::size_t next = 0;
    const std::size_t played = HeardSince(before).size();
    for (std::size_t sent = 0; sent < played;)
        sent += static_cast<unsigned char>(c.frames[next++ % c.frames.size()][0]);
    std::string heard;
    for (std::size_t tick = 0; tick < 3 * c.frames.size() + 2; ++tick) {
        page->Timer_can_sendTimer();
        heard += c.frames[next++ % c.frames.size()];
        ASSERT_TRUE(WaitUntil([&] { return HeardSince(before).size() >= played + heard.size(); }))
            << "tick " << tick << " sent no frame";
        ASSERT_TRUE(WaitUntil([&] { return port.UnsentBytes() == 0; }));
    }
    EXPECT_EQ(HeardSince(before).substr(played), heard);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaybackPaceTest,
    ::testing::Values(
        PaceCase{"OneLine", "0045640.5123456789 06A123AABB2F\r\n",
                 {tv::testing::Bytes("06 A1 23 AA BB 2F")}},
        PaceCase{"OneLineWithoutLineEnd", "0045640.5123456789 06A123AABB2F",
                 {tv::testing::Bytes("06 A1 23 AA BB 2F")}},
        // a line that is no frame, and a blank one, at the end of the file
        PaceCase{"ThreeFramesAndTwoOtherLines",
                 "0045640.5123456789 06A123AABB2F\r\n0045640.5123456789 0618FEF1000D\r\n"
                 "0045640.5123456789 06A384010230\r\nnot a frame\r\n\r\n",
                 {tv::testing::Bytes("06 A1 23 AA BB 2F"), tv::testing::Bytes("06 18 FE F1 00 0D"),
                  tv::testing::Bytes("06 A3 84 01 02 30")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CapturePlayTest, CancelledDialogsLeaveNoFileChosen)
{
    // The file was never created, so the choice is refused with a message and the box goes back to
    // unchecked.
    Choose(page->CheckBox36, Path("missing.log"));
    EXPECT_EQ(messages.Texts(), QStringList{"File not exist !!!"});
    EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    EXPECT_FALSE(page->CheckBox36->isChecked());

    Choose(page->CheckBox_can_file, "");
    Choose(page->CheckBox36, "");
    EXPECT_FALSE(page->CheckBox_can_file->isChecked());
    EXPECT_FALSE(page->CheckBox36->isChecked());
    EXPECT_EQ(page->Edit23->text(), "...");
    EXPECT_TRUE(page->CaptureFileName.isEmpty());
    EXPECT_TRUE(page->PlayFileName.isEmpty());
    const QString canLog = QString::fromStdString(form1->Context().settings->values.DIR_CAN_LOG);
    // The refused and the cancelled dialogs leave the remembered folder alone, so each request
    // opened in the same one.
    for (const FileDialogRequest& request : files.requests)
        EXPECT_EQ(request.directory, canLog);
    // Still the single message about the missing file: cancelling a dialog is silent.
    EXPECT_EQ(messages.shown.size(), 1u);
}

// The capture file's folder becomes the dialogs' folder when it is longer than five characters.
TEST_F(CapturePlayTest, TheCaptureFolderIsRemembered)
{
    QDir(FolderPath()).mkdir("sub");
    WriteFile(Path("sub/old.log"), "old content");
    Choose(page->CheckBox_can_file, Path("sub/old.log"));
    EXPECT_EQ(ReadFile(Path("sub/old.log")), "");  // replaced, not appended to
    EXPECT_EQ(form1->Context().settings->values.DIR_CAN_LOG, (Path("sub") + "/").toStdString());
    // The folder is written to the settings file at the choice, not only when the program closes.
    EXPECT_TRUE(ReadFile(Path("Tarnivolator.ini")).contains(Path("sub").toUtf8() + "/"));

    // The folder with its closing slash has to exceed five characters, so this choice leaves the
    // remembered folder as it was. The file lies outside the test's own folder and is therefore
    // removed by hand.
    Choose(page->CheckBox_can_file, "/tmp/tv-capture-test.log");  // "/tmp/" is five characters
    QFile::remove("/tmp/tv-capture-test.log");
    EXPECT_EQ(form1->Context().settings->values.DIR_CAN_LOG, (Path("sub") + "/").toStdString());
}

TEST_F(CapturePlayTest, ACaptureFolderRemovedMidCaptureStopsCaptureAndKeepsTheLines)
{
    QDir(FolderPath()).mkdir("sub");
    Choose(page->CheckBox_can_file, Path("sub/capture.log"));
    ConnectLogMode();
    DismissPopup(Playable);
    peer.Send(Frame(true, 0x18FEF100, 1));
    WaitForFrames(2);
    // The report and the first frame must be on disk before the folder goes, or they would be
    // counted among the unwritten lines below.
    ASSERT_TRUE(WaitUntil([&] { return page->CaptureLines.empty(); }));
    ASSERT_TRUE(QDir(Path("sub")).removeRecursively());

    page->Decoder().CaptureTickCount = -100000;  // the next frames queue up together
    peer.Send(Frame(true, 0x18FEF100, 2) + Frame(true, 0x18FEF100, 3));
    WaitForFrames(4);
    // Only now may the queue be written. Both frames are waiting, so the failed write reports 2
    // frames and not one after the other.
    page->Decoder().CaptureTickCount = 100;
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_TRUE(messages.shown[0].text.startsWith("Cannot write the capture file"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(messages.shown[0].text.contains("The 2 frames not yet written are kept"));
    EXPECT_FALSE(page->CheckBox_can_file->isChecked());
    EXPECT_EQ(page->CaptureLines.size(), 2u);
    // Decoding goes on, without capture and without more messages.
    peer.Send(Frame(false, 0x384, 4));
    WaitForFrames(5);
    // The report, the frame written before, the two kept frames and this one make five.
    EXPECT_TRUE(WaitUntil([&] { return page->LabeledEdit8->text() == "5"; }));
    EXPECT_EQ(page->CaptureLines.size(), 2u);
    // DISCONNECT normally writes what is queued. Capture has been switched off, so it must not try
    // again and raise a second message.
    Click(page->start_LOG_mode);
    EXPECT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();

    // The kept lines go to the next capture file.
    Choose(page->CheckBox_can_file, Path("again.log"));
    // The kept lines are written as soon as a new file is chosen, without a connection. Two lines
    // and the empty part after the last newline make three.
    const QList<QByteArray> lines = ReadFile(Path("again.log")).split('\n');
    ASSERT_EQ(lines.size(), 3);
    StreamFrameTexts texts;
    DescribeStreamFrame(Frame(true, 0x18FEF100, 3), texts);
    // The first 19 characters are the time and the space after it. The second kept line must be
    // the frame with counter 3, so the order was kept too.
    EXPECT_EQ(lines[1].mid(19).trimmed().toStdString(), texts.raw);
    EXPECT_TRUE(page->CaptureLines.empty());
}

// Files that are no capture file: nothing but valid frames goes out, and one message at most.
struct BadFileCase {
    const char* name;
    QByteArray content;
    const char* frames;   // what is played, as hexadecimal pairs
    const char* message;  // what STOP PLAY says of the lines not sent, once per file; "" none
};

class BadPlayFileTest : public CapturePlayTest,
                        public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadPlayFileTest, SendsOnlyValidFrames)
{
    const BadFileCase& c = GetParam();
    WriteFile(Path("bad.log"), c.content);
    Choose(page->CheckBox36, Path("bad.log"));
    ASSERT_TRUE(page->CheckBox36->isChecked()) << messages.Texts().join("|").toStdString();
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    const std::string frames = tv::testing::Bytes(c.frames);
    // Twice through the whole file (the frames of a third pass begun), and some ticks more.
    int ticks = 0;
    QObject::connect(&page->Timer_can_send, &QTimer::timeout, page, [&] { ++ticks; });
    Click(page->Button11);
    ASSERT_TRUE(WaitUntil(
        [&] { return HeardSince(before).size() >= 3 * frames.size() && ticks >= 50; }))
        << page->PlayProgress->text().toStdString();
    Click(page->Button11);
    const std::string heard = HeardUntilDisconnect(before);
    if (frames.empty()) {
        EXPECT_EQ(heard, "");
    } else {
        ExpectRepeats(heard, frames);
    }
    if (*c.message == '\0') {
        // DISCONNECT's waits have run the STOP's queued box, had there been one.
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
        return;
    }
    // Once per file, however often it was played.
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_EQ(messages.Texts(), QStringList{c.message});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Information);
}

const char* const OneLineSkipped = "1 line of the play file is not a CAN frame and was not sent.";

// The seed is fixed, so each run gets the same bytes. The unsigned multiplication wraps at 32
// bits, and the top byte is taken because the low bits of such a generator repeat after short
// periods.
QByteArray RandomBytes()
{
    QByteArray bytes;
    std::uint32_t x = 12345;
    for (int i = 0; i < 50000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(static_cast<char>(x >> 24));
    }
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPlayFileTest,
    ::testing::Values(
        BadFileCase{"LongLine",
                    QByteArray(200000, '0') + "\n0045640.5123456789 06A123AABB2F\n",
                    "06 A1 23 AA BB 2F", OneLineSkipped},
        BadFileCase{"MixedLineEnds",
                    "0045640.5123456789 06A123AABB2F\r\n0045640.5123456789 0618FEF1000D\n"
                    "0045640.5123456789 06A123AABB2E\n",
                    "06 A1 23 AA BB 2F 06 18 FE F1 00 0D", OneLineSkipped},
        BadFileCase{"CandumpWithOddLines",
                    "(1.000000) can0 123#AABB\r\nnot a line\r\n(2.000000) can0 123#R\r\n",
                    "06 A1 23 AA BB 2F",
                    "2 lines of the play file are not CAN frames and were not sent."},
        // The frames decide the format, not a heading above them.
        BadFileCase{"CandumpUnderAHeading",
                    "Recorded on the test bench\r\n(1.000000) can0 123#AABB\r\n"
                    "(1.000500) can0 384#0102\r\n",
                    "06 A1 23 AA BB 2F 06 A3 84 01 02 30", OneLineSkipped},
        BadFileCase{"CaptureUnderAHeading",
                    "Capture of 15/12/2026 on the test bench\r\n"
                    "0045640.5123456789 06A123AABB2F\r\n",
                    "06 A1 23 AA BB 2F", OneLineSkipped},
        // The device's own service frames (identifier FFF) are not sent back to it, in either
        // format, and are counted apart from the lines that are no frames.
        BadFileCase{"CaptureWithItsBusReport",
                    "0045640.5123456789 0AAFFF110000000000C9\r\n"
                    "0045640.5123456789 06A123AABB2F\r\n",
                    "06 A1 23 AA BB 2F", ""},
        BadFileCase{"CandumpWithAServiceFrame",
                    "(1.000000) can0 00000FFF#1100\r\n(1.000500) can0 123#AABB\r\n"
                    "not a line\r\n",
                    "06 A1 23 AA BB 2F",
                    "1 line of the play file is not a CAN frame and was not sent.\r\n1 service "
                    "frame of the play file was not sent: the device sent it about itself."}),
    [](const auto& info) { return std::string(info.param.name); });

// A file in which no line is a frame of either format plays nothing: START PLAY refuses it, or,
// when the frames cannot be looked for in a moment, playback stops after one pass through it.
struct NoFrameCase {
    const char* name;
    QByteArray content;
    // True when the search at START PLAY finds the whole file without a frame. False when the file
    // is too long for that search, so playback begins and gives up after its first pass.
    bool refusedAtStart;
};

class NoFramePlayFileTest : public CapturePlayTest,
                            public ::testing::WithParamInterface<NoFrameCase> {};

TEST_P(NoFramePlayFileTest, IsRefusedWithAMessage)
{
    const NoFrameCase& c = GetParam();
    WriteFile(Path("text.log"), c.content);
    Choose(page->CheckBox36, Path("text.log"));
    ASSERT_TRUE(page->CheckBox36->isChecked()) << messages.Texts().join("|").toStdString();
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    Click(page->Button11);
    EXPECT_EQ(page->Button11->text(), c.refusedAtStart ? "START PLAY" : "STOP PLAY");
    // For the long file the message comes only after a full pass, so it is waited for. For the
    // others it is already there.
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_EQ(messages.Texts(),
              QStringList{"The play file has no CAN frame to play:\r\n" +
                          QDir::toNativeSeparators(Path("text.log")) +
                          "\r\nPlay by file takes a capture file or a candump log."});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(page->Button11->text(), "START PLAY");
    EXPECT_FALSE(page->Timer_can_send.isActive());
    // The file stays chosen, unlike a play file that vanishes during playback, where the box is
    // cleared.
    EXPECT_TRUE(page->CheckBox36->isChecked());
    EXPECT_EQ(HeardUntilDisconnect(before), "");
    EXPECT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
}

// Adds whole lines until the size is reached, so the text may be slightly longer than asked for. 3
// << 20 asks for 3,145,728 bytes.
QByteArray TextLines(int bytes)
{
    QByteArray text;
    while (text.size() < bytes)
        text += "This line is a note, not a frame of either kind of log file.\r\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, NoFramePlayFileTest,
    ::testing::Values(NoFrameCase{"Empty", "", true},
                      NoFrameCase{"RandomBytes", RandomBytes(), true},
                      NoFrameCase{"TextOnly", "Notes of the bench\r\n\r\nNo frames.\r\n", true},
                      NoFrameCase{"RemoteFramesOnly",
                                  "(1.000000) can0 123#R\n(1.000500) can0 18FEF100#R\n", true},
                      NoFrameCase{"TextBeyondAFirstLook", TextLines(3 << 20), false}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory exists, so it gets past the "File not exist" check and fails on opening instead,
// with a different message.
TEST_F(CapturePlayTest, ADirectoryIsNoPlayFile)
{
    Choose(page->CheckBox36, FolderPath());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The play file cannot be opened:"));
    EXPECT_FALSE(page->CheckBox36->isChecked());
}

TEST_F(CapturePlayTest, APlayFileThatVanishesStopsPlaybackWithOneMessage)
{
    WriteFile(Path("play.log"), "0045640.5123456789 06A123AABB2F\r\n");
    Choose(page->CheckBox36, Path("play.log"));
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    Click(page->Button11);
    // A frame must have gone out first, so that the removal hits a playback that is running and
    // not the check at START PLAY.
    ASSERT_TRUE(WaitUntil([&] { return !HeardSince(before).empty(); }));
    QFile::remove(Path("play.log"));
    ASSERT_TRUE(WaitUntil([&] { return !page->Timer_can_send.isActive(); }));
    ASSERT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
    EXPECT_TRUE(messages.shown[0].text.startsWith("The play file cannot be read:"));
    EXPECT_TRUE(messages.shown[0].text.endsWith("Playback has stopped."));
    EXPECT_EQ(page->Button11->text(), "START PLAY");
    EXPECT_FALSE(page->CheckBox36->isChecked());
}

// At 9600 baud a frame every 5 ms is more than the line carries: the program holds at most one
// frame, and STOP PLAY drops what still waits.
TEST_F(CapturePlayTest, PlaybackOnASlowLineQueuesOneFrameAtMost)
{
    const std::string frame = Frame(true, 0x18FEF100, 9);
    StreamFrameTexts texts;
    DescribeStreamFrame(frame, texts);
    // The line has no line end, so this also needs the last line of a file to be played without
    // one.
    WriteFile(Path("play.log"), "0045640.5123456789 " + QByteArray::fromStdString(texts.raw));
    Choose(page->CheckBox36, Path("play.log"));
    ConnectLogMode();
    DismissPopup(Playable);
    ComPort& port = form1->Link().ComPort1;
    port.SetBaudRate(9600);
    // The new speed has to reach the device's side before it is stalled.
    ASSERT_TRUE(WaitUntil([&] { return peer.With([](ScriptedDevice& d) { return d.speed; }) ==
                                       9600; }));
    peer.Stall();
    const std::size_t before = peer.Received().size();
    // The stalled line's terminal is filled byte by byte until the port holds one byte back:
    // the line is as far behind as a 9600-baud line gets after seconds of playback.
    std::size_t filler = 0;
    for (; port.BytesToWrite() == 0; ++filler) {
        // The filler runs through the frame's bytes in order, one per write. Single bytes make the
        // loop end with as little as possible held back by the port, so that `most` below measures
        // playback and not the filler.
        port.Write(frame.substr(filler % frame.size(), 1));
        ASSERT_LT(filler, 10'000'000u) << "the terminal takes everything";
    }

    qint64 most = 0;
    int ticks = 0;
    QObject::connect(&page->Timer_can_send, &QTimer::timeout, page, [&] {
        ++ticks;
        // Sampled on the playback timer over at least 100 ticks, so a queue growing by a frame per
        // tick would soon exceed the limit of one frame.
        most = std::max(most, port.BytesToWrite());
    });
    Click(page->Button11);
    ASSERT_TRUE(WaitUntil([&] { return ticks >= 100; }))
        << ticks << " ticks, " << page->Button11->text().toStdString() << ", "
        << messages.Texts().join("|").toStdString() << ", " << port.BytesToWrite();
    EXPECT_LE(most, static_cast<qint64>(frame.size()));

    Click(page->Button11);  // STOP PLAY
    // STOP PLAY must empty the port while the line is still stalled. After Resume the device then
    // gets only what had already left the port.
    EXPECT_EQ(port.BytesToWrite(), 0);
    EXPECT_EQ(port.UnsentBytes(), 0);
    peer.Resume();
    // Of what was queued after the terminal filled up, a frame at most reaches the device.
    const std::string heard = HeardUntilDisconnect(before);
    EXPECT_LE(heard.size(), filler + frame.size());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

// A port that takes nothing more (flow control held, device not reading) stops playback with one
// message instead of leaving it hanging under "STOP PLAY".
TEST_F(CapturePlayTest, PlaybackThatCannotWriteStopsWithOneMessage)
{
    // The default is pinned here and then shortened so that the test need not wait five seconds.
    // The message takes its figure from the same value: 300 ms reads as 0.3 seconds.
    EXPECT_EQ(page->PlayStallMs, 5000);
    page->PlayStallMs = 300;
    const std::string frame = Frame(true, 0x18FEF100, 9);
    StreamFrameTexts texts;
    DescribeStreamFrame(frame, texts);
    WriteFile(Path("play.log"), "0045640.5123456789 " + QByteArray::fromStdString(texts.raw));
    Choose(page->CheckBox36, Path("play.log"));
    ConnectLogMode();
    DismissPopup(Playable);
    ComPort& port = form1->Link().ComPort1;
    peer.Stall();
    const std::size_t before = peer.Received().size();
    // The terminal is filled until the port holds a byte back: nothing more leaves.
    for (std::size_t filler = 0; port.BytesToWrite() == 0; ++filler) {
        // A byte that differs from the frame's content, so that the final comparison can tell
        // filler from a played frame.
        port.Write("x");
        ASSERT_LT(filler, 10'000'000u) << "the terminal takes everything";
    }
    Click(page->Button11);
    ASSERT_EQ(page->Button11->text(), "STOP PLAY") << messages.Texts().join("|").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return !page->Timer_can_send.isActive(); }));
    EXPECT_EQ(page->Button11->text(), "START PLAY");
    EXPECT_EQ(messages.Texts(),
              QStringList{"Playback has stopped: the port " + QString::fromStdString(peer.Path()) +
                          " has taken nothing for 0.3 seconds.\r\nIts flow control may be "
                          "holding it, or the device is not reading."});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(port.UnsentBytes(), 0);
    peer.Resume();
    const std::string heard = HeardUntilDisconnect(before);
    // The expected string has the length of what was heard, so the number of filler bytes does not
    // matter, only that there is nothing else among them.
    EXPECT_EQ(heard, std::string(heard.size(), 'x')) << "a played frame went out";
    EXPECT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
}

// The capture file of `frames` copies of a frame, and the bytes played from it.
std::string CaptureOf(int frames, QByteArray& capture)
{
    std::string played;
    for (int i = 0; i < frames; ++i) {
        const std::string frame = Frame(true, 0x18FEF100, i);
        std::string hex;
        for (char c : frame)
            AppendHexByte(hex, static_cast<std::uint8_t>(c));
        capture += QByteArray::fromStdString(
            FormatCaptureLine({2026, 12, 15, 10, 0, 0, i}, hex) + "\r\n");
        played += frame;
    }
    return played;
}

// Counting the lines of a large file takes its time: the window does not wait for it.
TEST_F(CapturePlayTest, PlaybackStartsBeforeTheLinesAreCounted)
{
    QByteArray capture;
    const std::string frames = CaptureOf(3, capture);
    WriteFile(Path("play.log"), capture);
    // Held before the file is chosen, because the choice starts the count. Afterwards a short file
    // could be counted already.
    page->Player().HoldCounting(true);
    Choose(page->CheckBox36, Path("play.log"));
    EXPECT_EQ(page->PlayProgress->text(), "line 0");
    ConnectLogMode();
    DismissPopup(Playable);
    const std::size_t before = peer.Received().size();
    Click(page->Button11);
    ASSERT_EQ(page->Button11->text(), "STOP PLAY") << messages.Texts().join("|").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return HeardSince(before).size() >= 2 * frames.size(); }));
    // Two passes have been heard, and the text still has no total, so playback did not wait for
    // the count.
    EXPECT_TRUE(QRegularExpression("^line [0-3]$").match(page->PlayProgress->text()).hasMatch())
        << page->PlayProgress->text().toStdString();

    page->Player().HoldCounting(false);
    // Releasing the count during playback must add the total to the running line number without
    // stopping or restarting the file.
    ASSERT_TRUE(WaitUntil([&] { return page->PlayProgress->text().endsWith(" of 3"); }))
        << page->PlayProgress->text().toStdString();
    const QString counted = page->PlayProgress->text();
    EXPECT_TRUE(QRegularExpression("^line [0-3] of 3$").match(counted).hasMatch())
        << counted.toStdString();
    Click(page->Button11);
    ExpectRepeats(HeardUntilDisconnect(before), frames);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

// Whatever ends a count that is still running, no count of another file ever shows, and
// nothing is left running.
enum class CountEnd { AnotherFileChosen, ChoiceCancelled, ProgramClosed };

// Each case ends a held count in another way. The files have three and five lines, so a total from
// the wrong file can be recognised.
class CountingEndTest : public CapturePlayTest, public ::testing::WithParamInterface<CountEnd> {};

TEST_P(CountingEndTest, EndsCleanly)
{
    QByteArray three;
    CaptureOf(3, three);
    QByteArray five;
    CaptureOf(5, five);
    WriteFile(Path("three.log"), three);
    WriteFile(Path("five.log"), five);
    page->Player().HoldCounting(true);
    Choose(page->CheckBox36, Path("three.log"));
    EXPECT_EQ(page->PlayProgress->text(), "line 0");
    switch (GetParam()) {
    case CountEnd::AnotherFileChosen:
        Choose(page->CheckBox36, Path("five.log"));
        EXPECT_EQ(page->PlayProgress->text(), "line 0");
        page->Player().HoldCounting(false);
        ASSERT_TRUE(WaitUntil([&] { return page->PlayProgress->text() != "line 0"; }));
        EXPECT_EQ(page->PlayProgress->text(), "line 0 of 5");
        break;
    case CountEnd::ChoiceCancelled:
        Choose(page->CheckBox36, "");
        EXPECT_FALSE(page->Player().IsOpen());
        page->Player().HoldCounting(false);
        // Gives a result that was already on its way the chance to arrive; the text must stay
        // empty all the same.
        QCoreApplication::processEvents();
        EXPECT_EQ(page->PlayProgress->text(), "");
        break;
    case CountEnd::ProgramClosed:
        // Still held: closing must end the count, not wait for it.
        EXPECT_TRUE(form1->close());
        // The window is destroyed with the count still held. From here on the test touches only
        // `messages`.
        form1.reset();
        break;
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, CountingEndTest,
                         ::testing::Values(CountEnd::AnotherFileChosen, CountEnd::ChoiceCancelled,
                                           CountEnd::ProgramClosed),
                         [](const auto& info) {
                             switch (info.param) {
                             case CountEnd::AnotherFileChosen:
                                 return "AnotherFileChosen";
                             case CountEnd::ChoiceCancelled:
                                 return "ChoiceCancelled";
                             case CountEnd::ProgramClosed:
                                 return "ProgramClosed";
                             }
                             // Reached by no value listed above, but an enum may hold others, so
                             // the lambda needs a return after the switch.
                             return "";
                         });

}  // namespace
}  // namespace tv::test
