// What the device holds comes back to it unchanged: Get config then Set config, and a file loaded
// then saved, over 8-bit texts, values the page's rules would refuse and the mask's reserved bits,
// asserted on the exact bytes the simulated device heard and on the bytes of the saved file.
#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "config/ConfigurationTexts.h"
#include "config/SettingsPage.h"
#include "sim/Numbers.h"
#include "support/ProgramTest.h"
#include "support/ScriptedFiles.h"
#include "support/ServedDevice.h"

// Its own namespace: the test files of a binary are compiled together.
namespace tv::test::roundtrip {
namespace {

// The commands that give a device back what it holds, written here from the device's own values.
std::string CommandsFor(const sim::DeviceConfig& c)
{
    // The comma goes in front of every value but the first, so ten values give nine commas and no
    // trailing one.
    const auto list = [](const std::array<int, 10>& values) {
        std::string text;
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i ? "," : "") + std::to_string(values[i]);
        return text;
    };
    // A raw CR or LF inside a text would end the command line early, so both travel as "%0D" and
    // "%0A". Other bytes, 8-bit ones included, pass unchanged: the suffix B0 0D 0A becomes the
    // byte B0 followed by "%0D%0A", and an empty text leaves nothing after the comma.
    const auto delimiter = [](const std::string& raw) {
        std::string text;
        for (char ch : raw)
            text += ch == '\r' ? "%0D" : ch == '\n' ? "%0A" : std::string(1, ch);
        return text;
    };
    static const char* const Hex = "0123456789ABCDEF";
    std::string mask;
    // Takes six hex digits from bits 23..20 down to bits 3..0; the top two digits of the command
    // are the literal "00" below. A mask of 0x00AA0001 gives "AA0001" here and "#mask,00AA0001" on
    // the line.
    for (int shift = 20; shift >= 0; shift -= 4)
        mask += Hex[(c.mask >> shift) & 0xF];
    // The order of the lines counts as much as their content, because the test compares this whole
    // string with what the device heard.
    return "#sbaud," + std::to_string(c.uartRate) + "," + (c.handshake ? "1" : "0") + "\r\n" +
           "#cbaud," + std::to_string(c.canRate) + "," + (c.autoBaud ? "1" : "0") + "\r\n" +
           "#sint," + list(c.repeat) + "\r\n" + "#soff," + list(c.delay) + "\r\n" +
           "#mask,00" + mask + "\r\n" + "#calib," + sim::Fixed(c.speedCalibration, 6) + "," +
           sim::Fixed(c.fuelCalibration, 6) + "\r\n" + "#spt," + std::string(1, c.separator) +
           "\r\n" + "#pfx," + delimiter(c.prefix) + "\r\n" + "#sfx," + delimiter(c.suffix) +
           "\r\n";
}

// Nothing is served in the set-up: each test fills its device options first and then calls Serve,
// and until then the page pointer is null.
class SettingsRoundTrip : public ProgramTest, public ServedDevice {
protected:
    // The device is served before the program starts, since its port path is handed to the program
    // as the one port to list. The port is opened last, so a test begins with the page already
    // connected.
    void Serve(const sim::DeviceOptions& options)
    {
        ServeDevice(options);
        StartWithPorts({PortPath()});
        page = form1->TabSheet_settings;
        OpenPort(PortPath());
    }
    void TearDown() override
    {
        // The program goes first and the device after it, so the port is still served while the
        // program closes.
        ProgramTest::TearDown();
        StopServing();
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The lambda returns by value, so the caller gets its own copy of the configuration, which the
    // device can no longer change.
    sim::DeviceConfig Stored()
    {
        return With([](sim::OrvexDevice& d) { return d.StoredConfiguration(); });
    }

    // Borrowed from form1, not owned here.
    SettingsPage* page = nullptr;
    // Stands in for the file dialogs: a test puts the path to be chosen in next before the click,
    // and requests shows whether a file was asked for at all.
    ScriptedFiles files;
};

struct DeviceCase {
    const char* name;
    // Edits the default configuration in place, so a case states only how its device differs; an
    // empty function leaves the defaults.
    std::function<void(sim::DeviceConfig&)> hold;
    const char* result;  // the upload's message
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DeviceCase& c, std::ostream* out)
{
    *out << c.name;
}

class GetThenSetConfig : public SettingsRoundTrip,
                         public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(GetThenSetConfig, WritesBackExactlyWhatTheDeviceHolds)
{
    sim::DeviceOptions options;
    // Must come before Serve, which starts the device from these options.
    GetParam().hold(options.config);
    Serve(options);
    Click(page->Button1);
    // Proves that the configuration was really read. Without this stop, Set config would send the
    // page's own starting values and the comparison below would mislead.
    ASSERT_EQ(page->LabeledEdit7->text().left(4), "ver,")
        << messages.Texts().join("|").toStdString();
    // Marks the end of what Get config sent, so that only the bytes of Set config are compared.
    // The messages are cleared for the same reason: reading a value outside the rules leaves a
    // warning of its own.
    const std::size_t heard = Received().size();
    messages.shown.clear();
    Click(page->Button4);

    // One expectation serves all the cases, so "#SAVE" and "#RESET" must follow even when the
    // device answers a command with an error, as it does for the calibration of 2.5.
    EXPECT_EQ(Received().substr(heard),
              "#CFG\r\n" + CommandsFor(options.config) + "#SAVE\r\n#RESET\r\n");
    // Guards the call to back(), which is undefined on an empty container.
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, GetParam().result);
    // Compared as dump text, so that a failure shows readable lines. In the refused case it also
    // shows that the device kept its 2.5.
    EXPECT_EQ(sim::FormatDump(Stored(), ""), sim::FormatDump(options.config, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, GetThenSetConfig,
    ::testing::Values(
        DeviceCase{"asShipped", [](sim::DeviceConfig&) {}, "Successfully upload!"},
        DeviceCase{"eightBitTexts",
                   [](sim::DeviceConfig& c) {
                       c.prefix = "\xA7\xE9";
                       c.suffix = "\xB0\r\n";
                   },
                   "Successfully upload!"},
        DeviceCase{"eightBitSeparator", [](sim::DeviceConfig& c) { c.separator = '\xE9'; },
                   "Successfully upload!"},
        // The device refuses what it holds, and keeps it.
        DeviceCase{"calibrationOutsideTheRules",
                   [](sim::DeviceConfig& c) { c.speedCalibration = 2.5; }, "ERROR no : 020"},
        DeviceCase{"maskEngineSpeedOnly", [](sim::DeviceConfig& c) { c.mask = 0x00000001; },
                   "Successfully upload!"},
        DeviceCase{"maskReservedBitsClear", [](sim::DeviceConfig& c) { c.mask = 0x0001FFFF; },
                   "Successfully upload!"},
        DeviceCase{"maskReservedBitsMixed", [](sim::DeviceConfig& c) { c.mask = 0x00AA0001; },
                   "Successfully upload!"},
        DeviceCase{"maskNone", [](sim::DeviceConfig& c) { c.mask = 0; }, "Successfully upload!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is held as bytes, not as a QString, so 8-bit characters reach the disk without a
// conversion.
struct FileCase {
    const char* name;
    std::string file;
};
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoadThenSave : public SettingsRoundTrip, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LoadThenSave, KeepsEveryByte)
{
    Serve({});
    const QString loaded = FolderPath() + "/loaded.orx";
    // A path other than the loaded one: if the save wrote nothing, the comparison could not pass
    // by reading the input back.
    const QString saved = FolderPath() + "/saved.orx";
    WriteFile(loaded, GetParam().file);
    files.next = loaded;
    Click(page->Button2);
    files.next = saved;
    Click(page->Button3);
    // Numbers must keep their spelling too: "calib,2.5,0.000000" has to come back as "2.5", not as
    // "2.500000".
    EXPECT_EQ(ReadFile(saved), GetParam().file);
}

// Each case replaces text in the default file, so the untouched lines are checked along with the
// altered ones.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadThenSave,
    ::testing::Values(
        FileCase{"asSaved", DefaultConfigurationFile},
        FileCase{"eightBitTexts",
                 Replaced(Replaced(DefaultConfigurationFile, "pfx,[NULL]", "pfx,\xA7\xE9[CR]"),
                          "sfx,[CR][LF]", "sfx,\xB0[CR][LF]")},
        FileCase{"eightBitSeparator",
                 Replaced(DefaultConfigurationFile, "spt,[,]", "spt,[\xE9]")},
        FileCase{"twoCharacterSeparator",
                 Replaced(DefaultConfigurationFile, "spt,[,]", "spt,[;;]")},
        FileCase{"calibrationOutsideTheRules",
                 Replaced(DefaultConfigurationFile, "calib,1.000000,1.000000",
                          "calib,2.5,0.000000")},
        FileCase{"maskEngineSpeedOnly",
                 Replaced(DefaultConfigurationFile, "mask,00FFFFFF", "mask,00000001")},
        FileCase{"maskReservedBitsMixed",
                 Replaced(DefaultConfigurationFile, "mask,00FFFFFF", "mask,00AA0001")}),
    [](const auto& info) { return std::string(info.param.name); });

// The device's 8-bit texts are Latin-1 in the controls; a character outside Latin-1 never goes
// out changed: Set config and the save refuse it, naming the field.
TEST_F(SettingsRoundTrip, TextsAreTheDevicesBytesAndACharacterItCannotTakeIsRefused)
{
    sim::DeviceOptions options;
    options.config.prefix = "\xA7\xE9";
    Serve(options);
    Click(page->Button1);
    // The device's single bytes A7 and E9 are U+00A7 and U+00E9; the same two characters take two
    // bytes each in the UTF-8 literal.
    EXPECT_EQ(page->LabeledEdit2->text(), QString::fromUtf8("\xC2\xA7\xC3\xA9"));
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();

    // E2 82 AC is the euro sign, U+20AC, which lies above the Latin-1 limit of U+00FF. The [CR]
    // and [LF] marks are legal, so the refusal must name the euro sign alone.
    page->LabeledEdit3->setText(QString::fromUtf8("\xE2\x82\xAC[CR][LF]"));
    const std::size_t heard = Received().size();
    Click(page->Button4);
    const QString refusal = QString::fromUtf8(
        "The device cannot take these characters: its texts are 8-bit (Latin-1).\r\n"
        "Suffix: \xE2\x82\xAC\r\nChange them, then try again.");
    ASSERT_EQ(messages.Texts(), QStringList{refusal});
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    // An unchanged count means that not even "#CFG" went out: the texts are checked before the
    // device is touched.
    EXPECT_EQ(Received().size(), heard);

    messages.shown.clear();
    files.next = FolderPath() + "/euro.orx";
    Click(page->Button3);
    EXPECT_EQ(messages.Texts(), QStringList{refusal});
    // The refusal comes before a file is asked for, so the path set above is never used.
    EXPECT_TRUE(files.requests.empty());
    EXPECT_FALSE(QFileInfo::exists(files.next));
}

// The dump is read once its last line has its line end, however late that comes within the
// waits; a last line that never ends is named as unread, and its control keeps its value.
TEST_F(SettingsRoundTrip, GetConfigWaitsForTheEndOfTheDumpsLastLine)
{
    sim::DeviceOptions options;
    options.config.suffix = "\n";
    options.dumpEndDelayMs = 700;
    Serve(options);
    Click(page->Button1);
    // The page shows "[CR][LF]" when the suffix line is not read, as the next test asserts, so
    // "[LF]" can only come from the late line.
    EXPECT_EQ(page->LabeledEdit3->text(), "[LF]");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

TEST_F(SettingsRoundTrip, ADumpWhoseLastLineNeverEndsNamesThatLine)
{
    sim::DeviceOptions options;
    options.config.suffix = "\n";
    options.config.separator = ';';
    // A negative delay stands for a line end that never comes.
    options.dumpEndDelayMs = -1;
    Serve(options);
    Click(page->Button1);
    // The separator differs from the default file's comma, which shows that the complete lines are
    // still applied when the last one is not.
    EXPECT_EQ(page->LabeledEdit1->text(), ";");
    EXPECT_EQ(page->LabeledEdit3->text(), "[CR][LF]");
    ASSERT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown[0].text,
              "These lines of the configuration could not be read; the settings they hold were "
              "left unchanged:\r\nsfx,");
}

// Values the page's rules would refuse are shown as read and marked; the rules still run on
// the user's own edits.
TEST_F(SettingsRoundTrip, ValuesOutsideThePagesRulesAreShownAsReadAndMarked)
{
    sim::DeviceOptions options;
    options.config.speedCalibration = 2.5;
    options.config.separator = '\xE9';
    Serve(options);
    // Taken before Get config, because marking the field changes its tooltip; the last check needs
    // the original to compare with.
    const QString calibrationHint = page->LabeledEdit5->toolTip();
    Click(page->Button1);
    EXPECT_EQ(page->LabeledEdit5->text(), "2.500000");
    EXPECT_EQ(page->LabeledEdit1->text(), QString::fromUtf8("\xC3\xA9"));
    ASSERT_EQ(messages.shown.size(), 1u) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(messages.shown[0].text,
              QString::fromUtf8(
                  "These values were read as they stand, although the Settings page's rules "
                  "would not take them. They are marked on the page, and written back unchanged "
                  "unless you change them:\r\n"
                  "Speed calibration: 2.500000 (the page takes 0.000001 .. 1.999999)\r\n"
                  "Field separator: \xC3\xA9 (the page takes one ASCII character)"));
    for (QLineEdit* edit : {page->LabeledEdit5, page->LabeledEdit1}) {
        EXPECT_TRUE(edit->property("outsideRules").toBool()) << edit->objectName().toStdString();
        EXPECT_TRUE(edit->styleSheet().contains("background-color"));
    }
    // The mark belongs to a single field: an edit whose value the test left at its default stays
    // unmarked.
    EXPECT_FALSE(page->LabeledEdit6->property("outsideRules").toBool());
    EXPECT_TRUE(page->LabeledEdit5->toolTip().contains("0.000001 .. 1.999999"));

    // Enter on the value as read keeps it; a value the user types meets the rule.
    messages.shown.clear();
    page->LabeledEdit5->setFocus();
    QTest::keyClick(page->LabeledEdit5, Qt::Key_Return);
    EXPECT_EQ(page->LabeledEdit5->text(), "2.500000");
    EXPECT_TRUE(messages.shown.empty());
    // The typed text must replace the old value; without the selection it would be inserted into
    // "2.500000".
    page->LabeledEdit5->selectAll();
    QTest::keyClicks(page->LabeledEdit5, "2.5");
    QTest::keyClick(page->LabeledEdit5, Qt::Key_Return);
    // The number that was kept when read is refused when typed: 2.5 is above 1.999999, so the
    // field falls back to 1.000000 with one message.
    EXPECT_EQ(page->LabeledEdit5->text(), "1.000000");
    EXPECT_EQ(messages.Texts(),
              QStringList{"Calibration coefficients is between 0.000001 .. 1.999999"});
    // With a value inside the rules the mark must go completely: the property, the colour and the
    // tooltip.
    EXPECT_FALSE(page->LabeledEdit5->property("outsideRules").toBool());
    EXPECT_EQ(page->LabeledEdit5->styleSheet(), "");
    EXPECT_EQ(page->LabeledEdit5->toolTip(), calibrationHint);
}

}  // namespace
}  // namespace tv::test::roundtrip
