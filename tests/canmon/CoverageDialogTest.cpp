// The FMS coverage report of the CAN page against a scripted device: what it shows while frames
// come and after DISCONNECT, what it saves, and that it never speaks to the device.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>

#include "canmon/CanCoverage.h"
#include "canmon/CoverageDialog.h"
#include "canmon/FmsCoverage.h"
#include "CanPageFixture.h"
#include "support/HexBytes.h"
#include "support/ScriptedFiles.h"

namespace tv::test {
namespace {

// EEC1 from the engine: driver's demand 0 %, actual torque 25 %, 1250.5 rpm.
std::string Eec1Frame()
{
    // Engine speed is the bytes 14 27, low byte first: 0x2714 is 10004, and 10004 times 0.125 is
    // 1250.5 rpm. Actual torque is 0x96, 150 less the offset of 125. The identifier holds group
    // F004 and source address 00.
    return BuildStreamFrame(true, 0x0CF00400, tv::testing::Bytes("F37D9614 2700F07D"));
}

// Adds the report window and a scripted file choice to the CAN page fixture. Rows are found by
// their text, so the tests do not depend on the order of the database.
class CoverageDialogTest : public CanPageTest {
protected:
    CoverageDialog* OpenDialog()
    {
        Click(Find<QPushButton>(page, "FmsCoverage"));
        auto* dialog = Find<CoverageDialog>(page, "CoverageDialog");
        // Not an ASSERT, since GoogleTest's fatal checks cannot be used in a function that returns
        // a value; the callers check the pointer before they go on.
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    QTreeWidgetItem* Item(CoverageDialog* dialog, const QString& message)
    {
        // Column 0 holds the message name. A missing row fails the check and gives nullptr, so
        // front() is not called on an empty list.
        const auto found = dialog->Table->findItems(message, Qt::MatchExactly, 0);
        EXPECT_EQ(found.size(), 1) << message.toStdString();
        return found.isEmpty() ? nullptr : found.front();
    }
    // The newest value shown beneath a message's row.
    QString SignalText(QTreeWidgetItem* item, const QString& signal)
    {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == signal)
                return item->child(i)->text(5);
        // Keeps a missing row apart from a row without a value, which gives an empty text.
        return "no signal " + signal;
    }
    // Taken from the database itself, so the expected summaries follow when messages are added to
    // it.
    QString FmsMessages() const { return QString::number(ShippedFmsDatabase().Size()); }

    ScriptedFiles files;
};

TEST_F(CoverageDialogTest, ShowsEveryFmsMessageAndSavesTheTableAsCsv)
{
    ConnectLogMode();
    DismissPopup();
    // Taken after CONNECT, so that what the page sends while connecting does not count in the
    // check at the end of the test.
    const std::size_t heard = peer.Received().size();
    CoverageDialog* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    ASSERT_GT(ShippedFmsDatabase().Size(), 1u);
    EXPECT_EQ(dialog->Table->topLevelItemCount(), static_cast<int>(ShippedFmsDatabase().Size()));

    peer.Send(Eec1Frame() + Frame(false, 0x384, 1));
    // Three and not two, because the bus report counts on the page although the coverage leaves it
    // out.
    WaitForFrames(3);
    QTreeWidgetItem* eec1 = Item(dialog, "EEC1");
    ASSERT_TRUE(eec1);
    ASSERT_TRUE(WaitUntil([&] { return eec1->text(2) == "1"; })) << eec1->text(2).toStdString();
    EXPECT_EQ(eec1->text(1), "F004");
    EXPECT_EQ(eec1->text(5), "seen once, too few frames to measure its rate");
    EXPECT_EQ(SignalText(eec1, "EngineSpeed"), "1250.5 rpm");
    EXPECT_EQ(SignalText(eec1, "ActualEnginePercentTorque"), "25 %");
    EXPECT_EQ(Item(dialog, "CCVS")->text(5), "not seen");
    EXPECT_EQ(Item(dialog, "CCVS")->text(2), "0");
    // The other frame is no FMS message; the bus report before them is no CAN frame at all.
    const QString summary = dialog->Summary->text();
    EXPECT_TRUE(summary.startsWith("1 of " + FmsMessages() + " FMS messages seen\n2 frames in "))
        << summary.toStdString();
    EXPECT_TRUE(summary.endsWith(" s, 1 of them of no FMS message")) << summary.toStdString();

    files.next = FolderPath() + "/coverage.csv";
    Click(dialog->SaveButton);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].filter, "Text report (*.txt);;CSV table (*.csv)");
    QFile file(files.next);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Split at \n, so each line keeps its \r and the text after the last line end gives one empty
    // entry. With the heading this makes the number of messages plus two.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Message,PGN,Frames,First (s),Last (s),Mean period (ms),Standard period "
                        "(ms),Verdict,Newest values,Not available in every frame,Not available in "
                        "some frames\r");
    // A single frame has no mean period, so that field is empty. The verdict contains a comma and
    // is therefore quoted.
    EXPECT_EQ(lines[1], "EEC1,F004,1,0.000,0.000,,20,\"seen once, too few frames to measure its "
                        "rate\",DriversDemandEnginePercentTorque: 0 %; ActualEnginePercentTorque: "
                        "25 %; EngineSpeed: 1250.5 rpm,,\r");
    EXPECT_EQ(lines.size(), static_cast<int>(ShippedFmsDatabase().Size()) + 2);

    // A text file gets the report, headed by what was recorded and when.
    files.next = FolderPath() + "/coverage.txt";
    // Only the file name has changed since the first save, so its ending picks the format.
    Click(dialog->SaveButton);
    QFile text(files.next);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QList<QByteArray> report = text.readAll().split('\n');
    ASSERT_GE(report.size(), 3);
    EXPECT_TRUE(report[0].startsWith("FMS coverage of the CAN bus, ")) << report[0].toStdString();
    EXPECT_EQ(report[1], "1 of " + FmsMessages().toLatin1() + " FMS messages seen\r");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();

    // "Clear" forgets what was seen.
    Click(page->Button10);
    // eec1 was looked up before the reset, so the rows must be emptied in place; rebuilding them
    // would leave this pointer dangling.
    EXPECT_EQ(eec1->text(2), "0");
    EXPECT_EQ(eec1->text(5), "not seen");
    EXPECT_EQ(SignalText(eec1, "EngineSpeed"), "");
    EXPECT_EQ(HeardSince(heard), "");
}

TEST_F(CoverageDialogTest, OpensUnconnectedAndKeepsTheLastConnectionsCoverageUntilTheNext)
{
    CoverageDialog* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Summary->text(),
              "0 of " + FmsMessages() + " FMS messages seen\n0 frames in 0.000 s, 0 of them of no "
                                        "FMS message");
    peer.Answer("#CFG\r\n", "ver,ORVEX FMS HW2.1\r\n");
    ConnectLogMode();
    DismissPopup();
    peer.Send(Eec1Frame() + Eec1Frame());
    WaitForFrames(3);
    QTreeWidgetItem* eec1 = Item(dialog, "EEC1");
    ASSERT_TRUE(WaitUntil([&] { return eec1->text(2) == "2"; }));

    // One button connects and disconnects, and its text tells which comes next. Disconnecting must
    // neither close the window nor drop the values.
    Click(page->start_LOG_mode);
    ASSERT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(eec1->text(2), "2");
    EXPECT_EQ(SignalText(eec1, "EngineSpeed"), "1250.5 rpm");
    EXPECT_TRUE(dialog->SaveButton->isEnabled());

    // The next CONNECT begins a new coverage.
    Click(page->start_LOG_mode);
    ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
    // Emptied by connecting itself, without a click on "Clear", and again in the same rows.
    EXPECT_EQ(eec1->text(2), "0");
    EXPECT_EQ(eec1->text(5), "not seen");
}

TEST_F(CoverageDialogTest, AReportThatCannotBeSavedNamesTheFile)
{
    CoverageDialog* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // The folder is missing, so the file cannot be created. The user must get exactly one message,
    // with the path in the platform's own separators.
    files.next = FolderPath() + "/no such folder/coverage.csv";
    Click(dialog->SaveButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.Texts()[0].startsWith("The FMS coverage report cannot be saved to\r\n" +
                                               QDir::toNativeSeparators(files.next) + "\r\n"))
        << messages.Texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(files.next));
}

}  // namespace
}  // namespace tv::test
