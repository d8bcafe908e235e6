// The RS232 Output page's display: START / STOP, the output shown line by line, Clear, Save Log,
// log to file, the memo's limit, the live values and the chart.
#include <gtest/gtest.h>
#include <QTreeWidget>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "OutputPageFixture.h"
#include "config/SettingsPage.h"
#include "fmsmon/LiveValuesView.h"
#include "fmsmon/TrendChart.h"
#include "link/Delay.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "sim/DemoDevice.h"

namespace tv::test {
namespace {

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST_F(OutputPageTest, StartSendsTheExitFrameThenFmsAndStopSendsNothing)
{
    PtyPeer peer;
    Connect(peer.Path());
    bool overlaySeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { overlaySeen |= form1->Form3()->isVisible(); });
    watch.start(20);
    Click(page->start_fms_output);
    watch.stop();
    const std::string frame(FmsControlFrame);
    EXPECT_EQ(peer.Received(), frame + "#FMS\r\n");
    // 500 ms, then 200 ms; the margin is for the device's side, which hears the frame late when
    // its thread is slow to run, never for a pause left out.
    EXPECT_GE(GapMs(peer.HeardChunks(), frame, "#FMS\r\n"), 550);
    EXPECT_EQ(page->start_fms_output->text(), "STOP");
    EXPECT_TRUE(overlaySeen);
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(Link().ReplyCaptureActive);

    peer.Send("T1,1,2\r\n");
    ASSERT_TRUE(MemoEndsWith("T1,1,2\n"));
    Click(page->start_fms_output);  // STOP
    EXPECT_EQ(page->start_fms_output->text(), "START");
    EXPECT_FALSE(Link().ReplyCaptureActive);
    peer.Send("dropped\r\n");
    Delay(300);
    EXPECT_EQ(peer.Received(), frame + "#FMS\r\n");
    EXPECT_EQ(Memo(), "T1,1,2\n");

    // START again appends to the text that is there.
    Click(page->start_fms_output);
    peer.Send("T2,3\r\n");
    ASSERT_TRUE(MemoEndsWith("T2,3\n"));
    EXPECT_TRUE(Memo().startsWith("T1,1,2\n"));
    EXPECT_FALSE(Memo().contains("dropped"));
    EXPECT_EQ(peer.Received(), frame + "#FMS\r\n" + frame + "#FMS\r\n");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputPageTest, EveryButtonNeedsTheOpenPort)
{
    for (QPushButton* button :
         {page->start_fms_output, page->Button15, page->Button17, page->Button19}) {
        messages.shown.clear();
        Click(button);
        EXPECT_EQ(messages.Texts(), QStringList{"Please connect to serial port first!"})
            << button->objectName().toStdString();
        EXPECT_TRUE(form1->Form2()->isVisible()) << button->objectName().toStdString();
        form1->Form2()->close();
    }
    EXPECT_EQ(page->start_fms_output->text(), "START");
}

TEST_F(OutputPageTest, ALostPortEndsTheStartQuietly)
{
    PtyPeer peer;
    Connect(peer.Path());
    peer.UnplugOnHearing(std::string(FmsControlFrame));
    Click(page->start_fms_output);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("is no longer available"));
    EXPECT_EQ(page->start_fms_output->text(), "START");
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

struct LineEndStep {
    std::string chunk;
    const char* shownAfter;  // the memo once the chunk is read
};
struct LineEndCase {
    const char* name;
    std::vector<LineEndStep> steps;  // each sent once the one before is shown
};

TEST_F(OutputPageTest, OutputIsShownByteForByteWithEachKindOfLineEnd)
{
    const LineEndCase cases[] = {
        {"CR LF", {{"T1,88.5\r\nT2,5\r\n", "T1,88.5\nT2,5\n"}}},
        {"lone CR", {{"T1,88.5\rT2,5\r", "T1,88.5\nT2,5\n"}}},
        {"lone LF", {{"T1,88.5\nT2,5\n", "T1,88.5\nT2,5\n"}}},
        {"CR LF split between chunks",
         {{"T1,88.5\r", "T1,88.5\n"}, {"\nT2,5\r", "T1,88.5\nT2,5\n"}, {"\n", "T1,88.5\nT2,5\n"}}},
        {"a line continued by the next chunk",
         {{"T1,8", "T1,8"}, {"8.5\r\nT2,", "T1,88.5\nT2,"}, {"5\r\n", "T1,88.5\nT2,5\n"}}},
    };
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    ScriptedFiles files;
    for (const LineEndCase& c : cases) {
        Click(page->Button6);
        for (const LineEndStep& step : c.steps) {
            peer.Send(step.chunk);
            ASSERT_TRUE(WaitUntil([&] { return Memo() == step.shownAfter; }, 5000))
                << c.name << ": " << Memo().toStdString();
            Delay(150);  // read in a pump tick of its own
        }
        EXPECT_EQ(Memo(), "T1,88.5\nT2,5\n") << c.name;
        files.next = FolderPath() + "/lines.txt";
        Click(page->Button7);
        EXPECT_EQ(ReadFile(files.next), "T1,88.5\r\nT2,5\r\n") << c.name;
    }
    // Bytes beyond ASCII come back unchanged; a last line without its end is saved with CR LF.
    Click(page->Button6);
    peer.Send("deg \xB0\xFF\r\nlast");
    ASSERT_TRUE(MemoEndsWith("last"));
    Click(page->Button7);
    EXPECT_EQ(ReadFile(files.next), "deg \xB0\xFF\r\nlast\r\n");
    EXPECT_EQ(page->start_fms_output->text(), "STOP");  // Clear leaves the display as it was
}

TEST_F(OutputPageTest, SaveLogRestartsThePumpOnEveryPath)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Send("T1,1\r\n");
    ASSERT_TRUE(MemoEndsWith("T1,1\n"));
    form1->Settings().values.DIR_CAN_LOG = FolderPath().toStdString() + "/";
    ScriptedFiles files;
    bool pumpStopped = false;
    files.during = [&] {
        pumpStopped = !Link().Timer_serial.isActive();
        peer.Send("arrived meanwhile\r\n");
        Delay(200);  // it reaches the port, and the purge afterwards drops it
        Link().ReplyBuffer = "stale";
    };

    // Cancelled: nothing written.
    Click(page->Button7);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "");
    EXPECT_EQ(files.requests[0].directory, FolderPath() + "/");
    EXPECT_EQ(files.requests[0].filter, "Orvex log file (*.txt)");
    EXPECT_EQ(files.requests[0].defaultSuffix, "txt");
    EXPECT_TRUE(pumpStopped);
    EXPECT_TRUE(Link().Timer_serial.isActive());
    EXPECT_EQ(Link().ReplyBuffer, "");
    EXPECT_TRUE(QDir(FolderPath()).entryList({"*.txt"}).isEmpty());

    // Saved: an existing file is replaced by the lines shown.
    files.next = FolderPath() + "/log.txt";
    QFile old(files.next);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer log\r\n");
    old.close();
    Click(page->Button7);
    EXPECT_EQ(ReadFile(files.next), "T1,1\r\n");
    EXPECT_TRUE(Link().Timer_serial.isActive());

    // Failed: the system's reason is shown, and the pump runs again.
    files.next = FolderPath() + "/no such folder/log.txt";
    Click(page->Button7);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The log cannot be saved to\r\n" +
                                                  QDir::toNativeSeparators(files.next) + "\r\n"));
    EXPECT_GT(messages.shown[0].text.size(), 40 + files.next.size());  // a reason follows
    EXPECT_TRUE(Link().Timer_serial.isActive());
    EXPECT_EQ(Link().ReplyBuffer, "");
    EXPECT_FALSE(QFile::exists(files.next));

    // What arrived while the dialogs were open was never shown.
    peer.Send("after\r\n");
    ASSERT_TRUE(MemoEndsWith("after\n"));
    EXPECT_EQ(Memo(), "T1,1\nafter\n");
}

TEST_F(OutputPageTest, SaveLogOfAnEmptyMemoWritesAnEmptyFile)
{
    ScriptedFiles files;
    files.next = FolderPath() + "/empty.txt";
    Click(page->Button7);
    EXPECT_EQ(ReadFile(files.next), "");
}

// What Save Log writes for a mix of line ends, an over-long line and an unfinished last line;
// these bytes were taken from the text-document memo and must not change with the memo's container.
TEST_F(OutputPageTest, SaveLogWritesTheGoldenBytesForMixedLineEnds)
{
    std::string text = "T1,1\r\nT2,2\rT3,3\nT4,4\r\n\r\n\n\xB0" "C ok\r\n";
    text += std::string(4096 + 10, 'x') + "\n";
    text += "part";
    page->AppendOutput(text.substr(0, 7));
    page->AppendOutput(text.substr(7));
    page->AppendOutput(",rest");
    ScriptedFiles files;
    files.next = FolderPath() + "/golden.txt";
    Click(page->Button7);
    QByteArray golden = "T1,1\r\nT2,2\r\nT3,3\r\nT4,4\r\n\r\n\r\n\xB0" "C ok\r\n";
    golden += QByteArray(4096, 'x') + "\r\n" + QByteArray(10, 'x') + "\r\n";
    golden += "part,rest\r\n";
    EXPECT_EQ(ReadFile(files.next), golden);
}

TEST_F(OutputPageTest, TheMemoKeepsTheNewestLinesAndSaysSo)
{
    constexpr int Extra = 5;
    std::string text;
    for (int i = 1; i <= OutputMemo::LineLimit + Extra; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    EXPECT_FALSE(page->DroppedLines->isVisibleTo(page));
    page->AppendOutput(text);
    const QStringList lines = page->Memo2->Lines();
    ASSERT_EQ(lines.size(), OutputMemo::LineLimit);
    EXPECT_EQ(lines.front(), "line 6");
    EXPECT_EQ(lines.back(), QStringLiteral("line %1").arg(OutputMemo::LineLimit + Extra));
    EXPECT_EQ(page->Memo2->DroppedLines(), static_cast<std::uint64_t>(Extra));
    EXPECT_TRUE(page->DroppedLines->isVisibleTo(page));
    EXPECT_TRUE(page->DroppedLines->text().startsWith("5 older lines were dropped"));
    // Lines go on dropping with every chunk; the count shown catches up with them.
    page->AppendOutput("line a\r\n");
    page->AppendOutput("line b\r\nline c\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return page->DroppedLines->text().startsWith("8 older lines were dropped"); }, 10000));
    page->AppendOutput("line d\r\nline e\r\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return page->DroppedLines->text().startsWith("10 older lines were dropped"); }, 10000));

    ScriptedFiles files;
    files.next = FolderPath() + "/kept.txt";
    Click(page->Button7);
    const QByteArray saved = ReadFile(files.next);
    EXPECT_TRUE(saved.startsWith("line 11\r\nline 12\r\n"));
    EXPECT_EQ(saved.count("\r\n"), OutputMemo::LineLimit);

    Click(page->Button6);
    EXPECT_EQ(page->Memo2->DroppedLines(), 0u);
    EXPECT_FALSE(page->DroppedLines->isVisibleTo(page));
}

TEST_F(OutputPageTest, LogToFileAppendsEverythingShownAsItArrives)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Send("before\r\n");
    ASSERT_TRUE(MemoEndsWith("before\n"));
    QDir().mkpath(FolderPath() + "/drive");
    ScriptedFiles files;

    // Cancelled: the box stays unticked and the name as it was.
    page->LogToFile->click();
    EXPECT_FALSE(page->LogToFile->isChecked());
    EXPECT_EQ(page->LogFileName->text(), "...");

    files.next = FolderPath() + "/drive/trip.txt";
    QFile old(files.next);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older log\r\n");
    old.close();
    page->LogToFile->click();
    EXPECT_TRUE(page->LogToFile->isChecked());
    EXPECT_EQ(page->LogFileName->text(), QDir::toNativeSeparators(files.next));
    EXPECT_EQ(ReadFile(files.next), "an older log\r\n");  // kept: the new lines follow it
    EXPECT_EQ(files.replaceQuestions, 0);                   // nothing is replaced, nothing asked
    peer.Send("T1,5\rT2,");
    ASSERT_TRUE(MemoEndsWith("T2,"));
    peer.Send("6\r\n");
    ASSERT_TRUE(MemoEndsWith("T2,6\n"));
    EXPECT_EQ(ReadFile(files.next), "an older log\r\nT1,5\r\nT2,6\r\n");

    // The folder goes away: logging stops with the reason, the display goes on.
    QDir(FolderPath() + "/drive").removeRecursively();
    peer.Send("T1,7\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, 5000));
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The log file cannot be written:\r\n" +
                                                  QDir::toNativeSeparators(files.next)));
    EXPECT_FALSE(page->LogToFile->isChecked());
    peer.Send("T1,8\r\n");
    ASSERT_TRUE(MemoEndsWith("T1,8\n"));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(page->start_fms_output->text(), "STOP");
}

// An earlier drive's log that ended in the middle of a line: the new output starts a line of its
// own, and a new file starts with the output.
TEST_F(OutputPageTest, LogToFileStartsTheNewOutputOnALineOfItsOwn)
{
    ScriptedFiles files;
    const std::pair<const char*, const char*> cases[] = {
        {"T1,1\r\nT2,", "T1,1\r\nT2,\r\nT1,9\r\n"},
        {"", "T1,9\r\n"},
    };
    for (const auto& [before, after] : cases) {
        files.next = FolderPath() + "/drive.txt";
        WriteFile(files.next, before);
        page->LogToFile->setChecked(false);
        page->LogToFile->click();
        ASSERT_TRUE(page->LogToFile->isChecked());
        page->AppendOutput("T1,9\r\n");
        EXPECT_EQ(ReadFile(files.next), after);
    }
    page->LogToFile->setChecked(false);
    files.next = FolderPath() + "/new.txt";
    page->LogToFile->click();
    page->AppendOutput("T1,9\r\n");
    EXPECT_EQ(ReadFile(files.next), "T1,9\r\n");
}

TEST_F(OutputPageTest, EnterPressesStartExceptInTheOdometerField)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    page->Memo2->setFocus();
    QTest::keyClick(page->Memo2, Qt::Key_Return);
    EXPECT_EQ(page->start_fms_output->text(), "START");
    EXPECT_EQ(peer.Received(), "");
    RunDisplay();
    page->Edit25->setFocus();
    page->Edit25->setText("12.3456");
    QTest::keyClick(page->Edit25, Qt::Key_Return);
    EXPECT_EQ(page->Edit25->text(), "12.346");
    EXPECT_EQ(page->start_fms_output->text(), "STOP");
    EXPECT_EQ(peer.Received(), "");
}

// A T1 line with 29 values written with the Settings page's delimiters.
std::string T1Line(const std::string& speed, const std::string& rpm, char separator)
{
    std::string line = "T1" + std::string(1, separator) + speed + separator + rpm;
    for (int i = 2; i < 29; ++i)
        line += separator + std::to_string(i);
    return line;
}

TEST_F(OutputPageTest, LiveValuesAndChartFromAKnownT1Line)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    SettingsPage* settings = form1->TabSheet_settings;
    settings->LabeledEdit1->setText(";");
    settings->LabeledEdit2->setText("$");
    settings->LabeledEdit3->setText("#[CR][LF]");
    peer.Send("$" + T1Line("88.5", "1234", ';') + "#\r\n");
    ASSERT_TRUE(WaitUntil([&] { return page->Live().FramesRead(LiveFrame::T1) == 1; }, 5000));
    EXPECT_EQ(page->LiveValuesTable->ShownValue(LiveFrame::T1, 0), "88.5");
    EXPECT_EQ(page->LiveValuesTable->ShownValue(LiveFrame::T1, 1), "1234");
    EXPECT_EQ(page->LiveValuesTable->ShownValue(LiveFrame::T1, 28), "28");
    EXPECT_EQ(page->LiveValuesTable->ShownValue(LiveFrame::T2, 0), "");
    ASSERT_EQ(page->Chart->Speed().Points().size(), 1u);
    EXPECT_EQ(page->Chart->Speed().Points()[0].value, 88.5);
    EXPECT_EQ(page->Chart->EngineSpeed().Points()[0].value, 1234);

    // A frame written with other delimiters, or cut short, is counted and changes nothing.
    peer.Send(T1Line("10", "900", ',') + "\r\n$T1;1;2#\r\n");
    ASSERT_TRUE(MemoEndsWith("$T1;1;2#\n"));
    EXPECT_EQ(page->Live().Unreadable(), 1u);
    // The values shown catch up within half a second of the last change.
    EXPECT_TRUE(WaitUntil(
        [&] {
            return page->LiveValuesTable->Counts->text() ==
                   "Frames read: T1 1, T2 0; unreadable: 1";
        },
        10000))
        << page->LiveValuesTable->Counts->text().toStdString();
    EXPECT_EQ(page->LiveValuesTable->ShownValue(LiveFrame::T1, 0), "88.5");
    EXPECT_EQ(page->Chart->Speed().Points().size(), 1u);

    // A value longer than any before widens its column: nothing shown is cut off.
    QTreeWidget* table = page->LiveValuesTable->Table;
    const int narrow = table->columnWidth(1);
    peer.Send("$" + T1Line("88.5", "123456789012.25", ';') + "#\r\n");
    EXPECT_TRUE(WaitUntil([&] { return table->columnWidth(1) > narrow; }, 10000));
    EXPECT_GT(table->columnWidth(1), table->fontMetrics().horizontalAdvance("123456789012.25"));
}

// The frame counts and the dropped-lines count change with nearly every chunk: they must not make
// the page lay itself out again (which repainted the whole window, twice a second).
TEST_F(OutputPageTest, CountsThatChangeWithTheOutputLeaveThePageWhereItIs)
{
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } requests;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page->window()));
    std::string lines;
    for (int i = 1; i <= OutputMemo::LineLimit; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    page->AppendOutput(T1Line("10", "900", ',') + "\r\n" + lines);
    ASSERT_TRUE(WaitUntil([&] {
        return page->LiveValuesTable->Counts->text().startsWith("Frames read: T1 1,") &&
               page->DroppedLines->isVisible();
    }));
    // Showing the dropped-lines count places the page once.
    for (int settle = 0; settle < 5; ++settle)
        QCoreApplication::processEvents();
    page->LiveValuesTable->installEventFilter(&requests);
    page->installEventFilter(&requests);
    for (int frame = 2; frame <= 3; ++frame) {
        page->AppendOutput(T1Line("10", "900", ',') + "\r\nline\r\n");
        const QString counts = QStringLiteral("Frames read: T1 %1,").arg(frame);
        const QString dropped = QStringLiteral("%1 older lines").arg(2 * frame - 1);
        EXPECT_TRUE(WaitUntil([&] {
            return page->LiveValuesTable->Counts->text().startsWith(counts) &&
                   page->DroppedLines->text().startsWith(dropped);
        }, 10000)) << page->DroppedLines->text().toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
}

TEST_F(OutputPageTest, TheDemoTrucksSpeedMovesTheChart)
{
    sim::DeviceOptions options = sim::DemoDevice::DemoOptions();
    options.config.repeat = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    options.config.delay = {};
    options.strictBaud = false;
    sim::DemoDevice demo(options);
    Connect(demo.PortPath());
    Click(page->start_fms_output);
    ASSERT_TRUE(WaitUntil([&] { return page->Chart->Speed().Points().size() >= 3; }, 10000));
    const auto& points = page->Chart->Speed().Points();
    EXPECT_NE(points.front().value, points.back().value);
    EXPECT_GT(page->Live().FramesRead(LiveFrame::T2), 0u);
    EXPECT_EQ(page->Live().Unreadable(), 0u);
}

}  // namespace
}  // namespace tv::test
