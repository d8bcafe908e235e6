// "Compare with file..." in the main window's File menu: after a Get config from a simulated
// device, the Settings page marks the controls whose value differs from a chosen file.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "config/ConfigurationTexts.h"
#include "config/SettingsPage.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "support/ServedDevice.h"

namespace tv::test {
namespace {

// Runs the program against a served device. The page belongs to the main window, so the pointer is
// of use only between SetUp and TearDown.
class SettingsCompareTest : public ProgramTest, public ServedDevice {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Served before the program starts, because the device's path is the one port the program
        // is given.
        ServeDevice();
        StartWithPorts({PortPath()});
        page = form1->TabSheet_settings;
    }
    void TearDown() override
    {
        // The program ends before its device does, so the port does not vanish under a running
        // program.
        ProgramTest::TearDown();
        StopServing();
    }
    // Opens the port on first use, then reads the device and requires that no message appears. An
    // ASSERT in here leaves only this helper, not the calling test.
    void GetConfig()
    {
        if (!form1->Link().ComPort1.Connected())
            OpenPort(PortPath());
        // Counted instead of cleared, since messages of an earlier comparison may still be in the
        // list.
        const std::size_t before = messages.shown.size();
        QTest::mouseClick(page->Button1, Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), before) << messages.Texts().join("|").toStdString();
    }
    QString Write(const QString& name, const std::string& text)
    {
        const QString path = FolderPath() + "/" + name;
        WriteFile(path, text);
        return path;
    }
    // Leaves the path for the scripted file dialog before the action runs, because the dialog is
    // asked for inside trigger().
    void Compare(const QString& path)
    {
        files.next = path;
        QAction* action = Find<QAction>(form1.get(), QStringLiteral("MenuCompareWithFile"));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), "Compare with file...");
        action->trigger();
    }
    // Every control of the page that carries the mark, found afresh.
    std::vector<QWidget*> Marked() const
    {
        // Reads the property from the widgets themselves, so a mark left behind shows up even if
        // the page's own list is already empty. A widget without the property counts as unmarked.
        std::vector<QWidget*> marked;
        for (QWidget* widget : page->findChildren<QWidget*>())
            if (widget->property("differsFromFile").toBool())
                marked.push_back(widget);
        return marked;
    }

    ScriptedFiles files;
    SettingsPage* page = nullptr;
};

TEST_F(SettingsCompareTest, MarksExactlyTheControlsThatDifferUntilTheNextGetConfig)
{
    GetConfig();
    const DeviceConfiguration shown = page->Configuration();
    const QString fuelHint = page->LabeledEdit6->toolTip();
    const QString path = Write(
        "golden.orx",
        Replaced(Replaced(DefaultConfigurationFile, "cbaud,250000", "cbaud,500000"), "1.000000\r\n",
                 "0.98\r\n"));
    const std::size_t heard = Received().size();
    Compare(path);

    EXPECT_EQ(messages.Texts(),
              QStringList{"2 settings differ from golden.orx; they are marked on the page."});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Information);
    // The device's rate is the one marked, with the file's in its tip.
    const std::vector<QWidget*> expected{page->CanRate[5], page->LabeledEdit6};
    EXPECT_EQ(Marked(), expected);
    EXPECT_EQ(page->ComparisonMarks(), expected);
    EXPECT_EQ(page->CanRate[5]->toolTip(), "In golden.orx: 500000");
    EXPECT_EQ(page->LabeledEdit6->toolTip(), "In golden.orx: 0.980000");
    for (QWidget* control : expected)
        EXPECT_TRUE(control->styleSheet().contains("background-color"))
            << control->objectName().toStdString();
    // A comparison only reads the file: the page keeps the device's values and the device
    // hears nothing.
    EXPECT_EQ(page->Configuration(), shown);
    EXPECT_EQ(Received().size(), heard);

    GetConfig();
    EXPECT_TRUE(Marked().empty());
    EXPECT_TRUE(page->ComparisonMarks().empty());
    EXPECT_EQ(page->LabeledEdit6->toolTip(), fuelHint);
    EXPECT_EQ(page->CanRate[5]->toolTip(), "");
    EXPECT_EQ(page->LabeledEdit6->styleSheet(), "");
}

TEST_F(SettingsCompareTest, TextsThePageReadsAlikeMatch)
{
    GetConfig();
    std::string file = Replaced(DefaultConfigurationFile, "soff,0,0,", "soff,000,-0,");
    file = Replaced(file, "calib,1.000000,1.000000", "calib,1,1.0");
    file = Replaced(file, "pfx,[NULL]", "pfx,");
    file = Replaced(file, "sfx,[CR][LF]", "sfx,[cr]%0a");
    Compare(Write("same.orx", file));
    EXPECT_EQ(messages.Texts(), QStringList{"All settings match same.orx."});
    EXPECT_TRUE(Marked().empty());
}

TEST_F(SettingsCompareTest, NothingToCompareBeforeGetConfigOrAfterALoad)
{
    const QString path = Write("golden.orx", Replaced(DefaultConfigurationFile, "spt,[,]", "spt,[;]"));
    Compare(path);
    EXPECT_TRUE(files.requests.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "There is nothing to compare yet: the page does not show the device's "
              "configuration.\r\nPress \"Get config from device\" first, then compare it with a "
              "file.");

    GetConfig();
    Compare(path);
    EXPECT_EQ(Marked(), std::vector<QWidget*>{page->LabeledEdit1});
    // The load puts the file's values on the page: the marks go, and so does the device's view.
    messages.shown.clear();
    files.next = path;
    QTest::mouseClick(page->Button2, Qt::LeftButton);
    EXPECT_TRUE(Marked().empty());
    Compare(path);
    EXPECT_TRUE(messages.Texts().value(0).startsWith("There is nothing to compare yet"));
}

// What the device reported is compared, not the page as the user has edited it since; once the
// page has been written to the device, the report is old and the comparison waits for a new one.
TEST_F(SettingsCompareTest, ComparesWhatTheDeviceReportedNotThePagesEdits)
{
    GetConfig();
    const QString path = Write("golden.orx", Replaced(DefaultConfigurationFile, "cbaud,250000", "cbaud,500000"));
    page->CanRate[6]->click();  // the file's rate, on the page only
    page->LabeledEdit6->setText("0.5");
    Compare(path);
    EXPECT_EQ(messages.Texts(),
              QStringList{"1 setting differs from golden.orx; it is marked on the page."});
    // The device's rate is marked, and its tip says what the device reported.
    EXPECT_EQ(Marked(), std::vector<QWidget*>{page->CanRate[5]});
    EXPECT_EQ(page->CanRate[5]->toolTip(), "In golden.orx: 500000\r\nThe device reported: 250000");

    messages.shown.clear();
    QTest::mouseClick(page->Button4, Qt::LeftButton);
    messages.shown.clear();
    Compare(path);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "The device's configuration was written after it was last read.\r\n"
              "Press \"Get config from device\" first, then compare it with a file.");
    // Read again, the device holds what was written: the edited rate and fuel coefficient.
    GetConfig();
    messages.shown.clear();
    Compare(path);
    EXPECT_EQ(messages.Texts(),
              QStringList{"1 setting differs from golden.orx; it is marked on the page."});
    EXPECT_EQ(Marked(), std::vector<QWidget*>{page->LabeledEdit6});
}

TEST_F(SettingsCompareTest, AFileThePageCannotReadGivesTheLoadsMessage)
{
    GetConfig();
    const QString missing = FolderPath() + "/missing.orx";
    const QString notConfiguration = Write("notes.orx", "a shopping list\r\n");
    // One path does not exist; the other can be opened but holds no line of a configuration.
    for (const QString& path : {missing, notConfiguration}) {
        messages.shown.clear();
        Compare(path);
        ASSERT_EQ(messages.shown.size(), 1u) << path.toStdString();
        // Copied, because the list is cleared before the same file goes through the load.
        const Message compared = messages.shown[0];
        EXPECT_EQ(compared.kind, MsgKind::Error);
        EXPECT_TRUE(compared.text.contains(path)) << compared.text.toStdString();
        EXPECT_TRUE(Marked().empty());

        messages.shown.clear();
        files.next = path;
        QTest::mouseClick(page->Button2, Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        // Comparing and loading must explain the same bad file in the same words and with the same
        // kind of box.
        EXPECT_EQ(messages.shown[0].text, compared.text);
        EXPECT_EQ(messages.shown[0].kind, compared.kind);
    }
}

}  // namespace
}  // namespace tv::test
