// The CAN page's signals by name: the built-in FMS database on the simulated truck's traffic, DBC
// files loaded, refused, remembered beside the settings file and forgotten.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeWidget>

#include "canmon/CanPageFixture.h"
#include "canmon/SignalsPanel.h"
#include "link/Delay.h"
#include "sim/DemoDevice.h"
#include "support/ScriptedFiles.h"

namespace tv::test {
namespace {

// The top-level row whose text is `title`, or null.
QTreeWidgetItem* MessageRow(QTreeWidget* tree, const QString& title)
{
    // The comparison is exact, so the title has to carry the identifier too, as in "Wiper (321)".
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == title)
            return tree->topLevelItem(i);
    // A missing row becomes an empty list in Values, so the comparison fails with a readable
    // message instead of a crash.
    return nullptr;
}

// The titles come in the order shown, so comparing them with a list checks the order and that
// there is no further row.
QStringList Titles(QTreeWidget* tree)
{
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    return titles;
}

// The signals under a row as "name=value".
QStringList Values(QTreeWidgetItem* row)
{
    QStringList values;
    // The null test comes first, because MessageRow may have found nothing. Column 1 holds the
    // value with its unit: "Speed" and "7 steps" become "Speed=7 steps".
    for (int i = 0; row && i < row->childCount(); ++i)
        values << row->child(i)->text(0) + "=" + row->child(i)->text(1);
    return values;
}

// A file that cannot be opened gives "(none)", which keeps a missing file apart from an empty one.
// The check for "" after forgetting depends on that.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Replaces what the file held. The bytes are written as they are, without line-end translation,
// and the file is closed on return, so the program can read it straight afterwards.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A wiper the FMS database does not know, and the engine's message under another name.
const QByteArray WiperDbc = "VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_: Body Engine\n\n"
                            "BO_ 801 Wiper: 2 Body\n"
                            " SG_ Speed : 0|8@1+ (1,0) [0|250] \"steps\" Vector__XXX\n"
                            " SG_ Mode : 8|8@1+ (1,0) [0|3] \"\" Vector__XXX\n\n"
                            "BO_ 2364540158 EngineOverride: 8 Engine\n"
                            " SG_ Speed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" Vector__XXX\n";

// The widget pointers here are borrowed from form1 and are valid only as long as that window
// lives; Restart replaces the window and fetches them again.
class SignalsViewTest : public CanPageTest {
protected:
    void SetUp() override
    {
        // The base comes first, since BindPage reads its pointers out of form1.
        CanPageTest::SetUp();
        BindPage();
    }
    // Has to run after every new form1, before a test touches page, popup, signalsPanel or tree.
    // It also brings the signals view to the front.
    void BindPage()
    {
        page = form1->TabSheet_can_network;
        popup = form1->Form5();
        signalsPanel = page->Signals;
        tree = Find<QTreeWidget>(page, "SignalsView");
        page->CanViews->setCurrentWidget(signalsPanel);
    }
    // The program closes and starts again in the same folder.
    void Restart()
    {
        // Destroying the window after closing it leaves nothing in memory, so whatever the next
        // one knows about databases was read from the folder. Pointers a test took from the old
        // window are invalid from here on.
        ASSERT_TRUE(form1->close());
        form1.reset();
        StartWithPorts({QString::fromStdString(peer.Path())});
        ClickTab(1);
        BindPage();
    }
    // The wiper and the engine on the bus, after CONNECT.
    void SendWiperAndEngine(std::int64_t framesBefore)
    {
        // The wiper's 0x321 is the 801 of WiperDbc. The lengths are given explicitly because the
        // engine's data begins with zero bytes, at which a plain C string would end.
        peer.Send(BuildStreamFrame(false, 0x321, std::string("\x07\x02", 2)) +
                  BuildStreamFrame(true, 0x0CF00400,
                                   std::string("\x00\x00\x00\x04\x27\x00\x00\x00", 8)));
        // `framesBefore` is the number of frames already counted; the two sent here come on top.
        WaitForFrames(framesBefore + 2);
    }
    void LoadDbc(const QString& path)
    {
        // The answer must be in place before the click, because the file is asked for while the
        // click is handled.
        files.next = path;
        Click(signalsPanel->LoadDbc);
    }
    QString Settings() const { return QDir(FolderPath()).filePath("Tarnivolator.ini"); }
    // The remembered databases: one absolute path per line in UTF-8, in the order they were
    // loaded.
    QString List() const { return QDir(FolderPath()).filePath("SignalDatabases.txt"); }

    ScriptedFiles files;
    SignalsPanel* signalsPanel = nullptr;
    QTreeWidget* tree = nullptr;
};

TEST_F(SignalsViewTest, ALoadedDbcAddsAndOverridesMessagesAndIsRememberedAcrossARestart)
{
    const QString dbc = QDir(FolderPath()).filePath("wiper.dbc");
    ASSERT_TRUE(WriteAll(dbc, WiperDbc));
    // Taken before anything is loaded and compared byte for byte later, to show that databases are
    // remembered without touching the settings.
    const QByteArray settings = ReadAll(Settings());
    ConnectLogMode();
    DismissPopup();
    SendWiperAndEngine(1);
    // The built-in database knows the engine; the wiper is left out.
    ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItemCount() == 1; }));
    EXPECT_EQ(Titles(tree), QStringList{"EEC1 (0CF00400)"});
    // The speed is in data bytes 3 and 4, low byte first: 04 27 is 0x2704 = 9988, times 0.125 is
    // 1248.5 rpm.
    EXPECT_TRUE(Values(tree->topLevelItem(0)).contains("EngineSpeed=1248.5 rpm"))
        << Values(tree->topLevelItem(0)).join("|").toStdString();
    // Row 0 belongs to no identifier; the wiper and the engine have one row each, whether a
    // database knows them or not.
    EXPECT_EQ(Rows().size(), 1 + 2) << "the list shows every identifier as before";

    LoadDbc(dbc);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].filter, "Signal database (*.dbc)");
    // No frame was sent since the load, so the view has read the frames it already had with the
    // new database. The built-in EEC1 title is gone, not doubled.
    EXPECT_EQ(Titles(tree), (QStringList{"EngineOverride (0CF00400)", "Wiper (321)"}));
    // The data is 07 02: byte 0 gives 7 with the unit "steps", byte 1 gives 2, and with an empty
    // unit nothing follows the number.
    EXPECT_EQ(Values(MessageRow(tree, "Wiper (321)")), (QStringList{"Speed=7 steps", "Mode=2"}));
    // The DBC's 2364540158 is 0x8CF004FE: the top bit marks a 29-bit identifier, leaving 0CF004FE.
    // The frame is 0CF00400, so the match disregards the last byte, the source address. The loaded
    // message replaces the built-in one whole, which is why a single signal is left.
    EXPECT_EQ(Values(MessageRow(tree, "EngineOverride (0CF00400)")),
              QStringList{"Speed=1248.5 rpm"});
    EXPECT_EQ(ReadAll(List()), QFileInfo(dbc).absoluteFilePath().toUtf8() + "\n");
    EXPECT_EQ(ReadAll(Settings()), settings) << "the settings file stays as it was";
    EXPECT_TRUE(signalsPanel->SignalDatabaseNotes->text().contains("wiper.dbc"));

    // The same button connects and disconnects; its caption tells which it will do next.
    Click(page->start_LOG_mode);
    ASSERT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_EQ(Titles(tree), (QStringList{"EngineOverride (0CF00400)", "Wiper (321)"}))
        << "the view stays after DISCONNECT";

    Restart();
    // Checked before connecting: the list is read at start-up, not with the first traffic.
    EXPECT_EQ(signalsPanel->LoadedFiles(),
              std::vector<std::string>{QFileInfo(dbc).absoluteFilePath().toStdString()});
    ConnectLogMode();
    DismissPopup();
    SendWiperAndEngine(1);
    // Two rows without another load, so the remembered file is in use and not merely listed.
    ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItemCount() == 2; }));
    EXPECT_EQ(Values(MessageRow(tree, "Wiper (321)")), (QStringList{"Speed=7 steps", "Mode=2"}));
    EXPECT_EQ(ReadAll(Settings()), settings);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

TEST_F(SignalsViewTest, ADbcThatDoesNotReadIsReportedWithItsLineAndChangesNothing)
{
    const QString good = QDir(FolderPath()).filePath("wiper.dbc");
    const QString bad = QDir(FolderPath()).filePath("bad.dbc");
    ASSERT_TRUE(WriteAll(good, WiperDbc));
    ASSERT_TRUE(WriteAll(bad, "VERSION \"\"\n\nBO_ notanumber Wiper: 2 Body\n"));
    const QByteArray settings = ReadAll(Settings());
    // A good database is loaded first, so that there is something a failed load could spoil.
    LoadDbc(good);
    ASSERT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    const QByteArray list = ReadAll(List());
    const QString notes = signalsPanel->SignalDatabaseNotes->text();

    LoadDbc(bad);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The signal database cannot be read:\r\n" +
                                                  QDir::toNativeSeparators(bad) +
                                                  "\r\nline 3: "))
        << messages.shown[0].text.toStdString();
    // The list file, the loaded files, the notes and the settings each have to be as they were
    // before the refused file.
    EXPECT_EQ(ReadAll(List()), list);
    EXPECT_EQ(signalsPanel->LoadedFiles().size(), 1u);
    EXPECT_EQ(signalsPanel->SignalDatabaseNotes->text(), notes);
    EXPECT_EQ(ReadAll(Settings()), settings);

    // A file that is gone when chosen is no database either.
    LoadDbc(QDir(FolderPath()).filePath("gone.dbc"));
    ASSERT_EQ(messages.shown.size(), 2u);
    // Nothing was read, so there is no line number and the whole text can be compared.
    EXPECT_EQ(messages.shown[1].text, "The signal database cannot be read:\r\n" +
                                          QDir::toNativeSeparators(
                                              QDir(FolderPath()).filePath("gone.dbc")) +
                                          "\r\nNo such file.");
    EXPECT_EQ(ReadAll(List()), list);
}

TEST_F(SignalsViewTest, ARememberedFileThatNoLongerReadsIsToldInTheViewAndKeptUntilForgotten)
{
    const QString dbc = QDir(FolderPath()).filePath("wiper.dbc");
    const QString gone = QDir(FolderPath()).filePath("gone.dbc");
    ASSERT_TRUE(WriteAll(dbc, WiperDbc));
    // Written while the first window is running, which has not read it. Restart closes that
    // window, so the test also needs closing to leave the list file alone. The missing file stands
    // first, ahead of one that reads.
    ASSERT_TRUE(WriteAll(List(), gone.toUtf8() + "\n" + dbc.toUtf8() + "\n"));
    const QByteArray settings = ReadAll(Settings());
    Restart();
    EXPECT_TRUE(messages.shown.empty()) << "no box at start-up";
    EXPECT_TRUE(signalsPanel->SignalDatabaseNotes->text().contains(
        QDir::toNativeSeparators(gone) + " cannot be read: No such file."))
        << signalsPanel->SignalDatabaseNotes->text().toStdString();
    // LoadedFiles names the remembered files, including one that cannot be read, in the order of
    // the list.
    EXPECT_EQ(signalsPanel->LoadedFiles(),
              (std::vector<std::string>{gone.toStdString(), dbc.toStdString()}));
    // Forgetting must be possible here, as it is how the user gets rid of the missing file.
    EXPECT_TRUE(signalsPanel->ForgetDbc->isEnabled());

    // "No" keeps them.
    messages.Queue(MsgResult::No);
    Click(signalsPanel->ForgetDbc);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(messages.shown[0].text,
              "Forget these signal databases? The built-in FMS database stays.\r\n" +
                  QDir::toNativeSeparators(gone) + "\r\n" + QDir::toNativeSeparators(dbc));
    EXPECT_EQ(signalsPanel->LoadedFiles().size(), 2u);

    // The queued "No" was used up by the first click, so this question gets the default answer.
    Click(signalsPanel->ForgetDbc);  // Yes
    EXPECT_TRUE(signalsPanel->LoadedFiles().empty());
    // The list file is emptied, not deleted: a deleted one would read as "(none)".
    EXPECT_EQ(ReadAll(List()), "");
    EXPECT_FALSE(signalsPanel->ForgetDbc->isEnabled());
    EXPECT_EQ(signalsPanel->SignalDatabaseNotes->text(), "Signal databases: FMS (built in)");
    // A second start shows that the files are gone from the folder's list and not just from the
    // running window.
    Restart();
    EXPECT_TRUE(signalsPanel->LoadedFiles().empty());
    EXPECT_EQ(ReadAll(Settings()), settings);
}

// The demo device's truck, read by the built-in FMS database.
class SignalsOfTheTruckTest : public SimulatedTruckTest {};

TEST_F(SignalsOfTheTruckTest, EngineSpeedVehicleSpeedAndFuelLevelAreShownByName)
{
    auto* tree = Find<QTreeWidget>(page, "SignalsView");
    ASSERT_NE(tree, nullptr);
    page->CanViews->setCurrentWidget(page->Signals);
    // An ASSERT inside the helper leaves only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(ConnectAndStartTraffic());

    // The signal's value under its message, as "name=value".
    const auto shown = [&](const QString& message, const QString& signal) -> QString {
        // The " (" after the name keeps "DD" from matching a longer name that starts the same, and
        // spares the test the identifier. The "=" does the same for the signal.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).startsWith(message + " ("))
                for (const QString& value : Values(tree->topLevelItem(i)))
                    if (value.startsWith(signal + "="))
                        return value;
        return {};
    };
    // The truck's values change, so the form is checked: a number with its unit. An empty text or
    // a value that is not available does not match.
    const QRegularExpression rpm("^EngineSpeed=\\d+(\\.\\d+)? rpm$");
    const QRegularExpression kmh("^WheelBasedVehicleSpeed=\\d+(\\.\\d+)? km/h$");
    const QRegularExpression fuel("^FuelLevel1=\\d+(\\.\\d+)? %$");
    const auto engineSpeed = [&] { return shown("EEC1", "EngineSpeed"); };
    ASSERT_TRUE(WaitUntil([&] {
        // All three have to be readable in the same look at the tree.
        return rpm.match(engineSpeed()).hasMatch() &&
               kmh.match(shown("CCVS", "WheelBasedVehicleSpeed")).hasMatch() &&
               fuel.match(shown("DD", "FuelLevel1")).hasMatch();
    })) << engineSpeed().toStdString() << " " << shown("CCVS", "WheelBasedVehicleSpeed").toStdString()
        << " " << shown("DD", "FuelLevel1").toStdString() << " in "
        << Titles(tree).join("|").toStdString();
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    QStringList byName = Titles(tree);
    byName.sort();
    // Compared with a sorted copy of itself, so the test need not know which messages the truck
    // sends.
    EXPECT_EQ(Titles(tree), byName) << "the messages in the order of their names";
    // Every row is a message some database knows: the list shows the rest.
    EXPECT_LT(tree->topLevelItemCount(), page->ListBox1->count() - 1);

    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_TRUE(rpm.match(engineSpeed()).hasMatch()) << "still shown after DISCONNECT";
    // Clicked after DISCONNECT, so no new frame can fill the view again before it is counted.
    QTest::mouseClick(page->Button10, Qt::LeftButton);
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "Clear empties the view with the list";
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

}  // namespace
}  // namespace tv::test
