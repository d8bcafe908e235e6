// The stored-data buttons of the RS232 Output page and the "T3 Thresholds" dialog, against a
// scripted device and the simulated one.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "OutputPageFixture.h"
#include "fmsmon/NumberFields.h"
#include "fmsmon/StoredData.h"
#include "fmsmon/TForm6.h"
#include "link/Delay.h"
#include "sim/DemoDevice.h"

namespace tv::test {
namespace {

// A simulated device that sends no frames unless told to.
sim::DeviceOptions QuietDevice()
{
    // The distance and fuel totals start well above zero, so a test that clears them can see the
    // values fall. With zeros here the clear test would pass without anything having been cleared.
    sim::DeviceOptions options;
    options.config.repeat = {};
    options.stored.t2[sim::DistanceKm] = 5000;
    options.stored.t2[sim::FuelL] = 700;
    return options;
}

// Builds a T3 answer with 22 values, each ending in a comma, the last one too:
// "T3,10,20,...,220,". The line end is left to the caller, because some cases need CR LF, some a
// lone CR and some none at all.
std::string Answer(const std::string& prefix)
{
    std::string line = prefix + "T3,";
    // Value i is i * 10, so a field shows where it came from: Edit[0] must read 10 and Edit[21]
    // must read 220. A shifted or swapped field shows up at once.
    for (int i = 1; i <= 22; ++i)
        line += std::to_string(i * 10) + ",";
    return line;
}

// The field is an index into Edit and starts at 0, so 13 is the dialog's field 14. The message is
// the first line only; the tests add the line saying that nothing was sent.
struct RefusedCase {
    std::size_t field;
    const char* text;
    const char* message;
};

class StoredDataPageTest : public OutputPageTest {
protected:
    TForm6* Form6() { return form1->Form6(); }
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // START's last command may still be on its way to the device when the click returns; a test
    // clears the device's recording only once it has heard it.
    bool HeardStart(sim::DemoDevice& device)
    {
        return WaitUntil([&] {
            return device.With(
                [](sim::OrvexDevice& d) { return d.ReceivedBytes().ends_with("#FMS\r\n"); });
        });
    }
    // SET with one bad field: refused by name, nothing sent, the dialog stays over the disabled
    // window with the field as typed and focused; the field gets its earlier text back.
    void ExpectSetRefuses(const RefusedCase& c)
    {
        messages.shown.clear();
        QLineEdit* edit = Form6()->Edit[c.field];
        const QString before = edit->text();
        // Typed and left, as the user does: the field's rule runs and keeps the text.
        Type(edit, QString::fromLatin1(c.text));
        EXPECT_EQ(edit->text(), c.text);
        Click(Form6()->Button1);
        EXPECT_EQ(messages.Texts(),
                  QStringList{QString::fromLatin1(c.message) + "\r\nThe thresholds were not sent."});
        EXPECT_TRUE(Form6()->isVisible());
        EXPECT_FALSE(form1->isEnabled());
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(Form6()->focusWidget(), edit) << c.text;
        edit->setText(before);
    }
};

TEST_F(StoredDataPageTest, WithTheDisplayStoppedNothingIsSent)
{
    PtyPeer peer;
    Connect(peer.Path());
    Click(page->Button15);
    Click(page->Button19);
    Click(page->Button17);
    // The texts are in click order: Button15, Button19, then Button17, whose wording differs from
    // the other two.
    EXPECT_EQ(messages.Texts(), QStringList({"Please click START first!",
                                             "Please click START first!",
                                             "Please push START button"}));
    for (const Message& message : messages.shown)
        EXPECT_EQ(message.kind, MsgKind::Error);
    // That nothing was sent cannot be waited for as a condition, so the test gives stray bytes 100
    // ms to arrive before it looks.
    Delay(100);
    EXPECT_EQ(peer.Received(), "");
}

TEST_F(StoredDataPageTest, ClearStoredDataAndSetOdometerOnTheSimulatedDevice)
{
    sim::DemoDevice device(QuietDevice());
    Connect(device.PortPath());
    Click(page->start_fms_output);
    ASSERT_EQ(page->start_fms_output->text(), "STOP");
    ASSERT_TRUE(HeardStart(device));
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });

    Click(page->Button15);
    // The whole recording is compared, so the order matters as well: the zeroed T2 command first,
    // then #clrmem, with nothing before, between or after them.
    const std::string clear = "#T2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n#clrmem\r\n";
    ASSERT_TRUE(WaitUntil([&] {
        return device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }) == clear;
    }));
    // Having received the bytes does not mean the device has acted on them, so the stored value is
    // awaited separately. Fuel started at 700, so a value below 1 shows the clear took effect.
    ASSERT_TRUE(WaitUntil([&] {
        return device.With([](sim::OrvexDevice& d) { return d.Stored().t2[sim::FuelL]; }) < 1;
    }));
    EXPECT_LT(device.With([](sim::OrvexDevice& d) { return d.Odometer(); }), 1);

    // The field's rule on leaving it, then the text exactly as shown.
    struct OdometerCase {
        const char* typed;
        const char* shown;
    };
    // The order of the cases matters: the last one leaves 12.346 in the field, and that is the
    // text Button19 sends below. It also shows rounding to three decimals, while "abc" is left as
    // typed.
    for (const OdometerCase& c : {OdometerCase{"12", "12.000"}, OdometerCase{"abc", "abc"},
                                  OdometerCase{"12.3456", "12.346"}}) {
        Type(page->Edit25, c.typed);
        EXPECT_EQ(page->Edit25->text(), c.shown);
    }
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(page->Button19);
    ASSERT_TRUE(WaitUntil([&] {
        return device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }) ==
               "#T2,12.346\r\n";
    }));
    // The odometer was below 1 after the clear, so passing 12.3 means the new value was taken. The
    // check after it allows 0.05 km either way.
    ASSERT_TRUE(WaitUntil(
        [&] { return device.With([](sim::OrvexDevice& d) { return d.Odometer(); }) > 12.3; }));
    EXPECT_NEAR(device.With([](sim::OrvexDevice& d) { return d.Odometer(); }), 12.346, 0.05);

    // Nothing may have been reported so far, because the refusal below is expected to be the only
    // message in the list.
    EXPECT_TRUE(messages.shown.empty());

    // A text the rule has not seen yet is judged before it is sent: a comma is refused and the
    // device keeps its distance.
    page->Edit25->setText("7,5");
    // Cleared again so that the earlier, accepted #T2 command is not mistaken for one sent by the
    // refused click.
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(page->Button19);
    EXPECT_EQ(page->Edit25->text(), "7,5");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Odometer: \"7,5\" holds a comma"));
    Delay(150);
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }), "");
    EXPECT_NEAR(device.With([](sim::OrvexDevice& d) { return d.Odometer(); }), 12.346, 0.05);
}

struct OdometerTypedCase {
    const char* typed;
    const char* shown;    // after leaving the field
    const char* message;  // the refusal's first line; nullptr when it is sent
};

TEST_F(StoredDataPageTest, SetOdometerSendsOnlyANumberTheDeviceTakes)
{
    PtyPeer peer;
    Connect(peer.Path());
    // The guards come first, whatever the field holds.
    Type(page->Edit25, "abc");
    Click(page->Button19);
    EXPECT_EQ(messages.Texts(), QStringList{"Please click START first!"});
    RunDisplay();

    const OdometerTypedCase cases[] = {
        {"123456,7", "123456,7",
         "Odometer: \"123456,7\" holds a comma; the decimals follow a point, as in 123456.789."},
        {"abc", "abc", "Odometer: \"abc\" is not a number of kilometres such as 123456.789."},
        {"", "", "Odometer: the field is empty."},
        {"inf", "inf", "Odometer: \"inf\" is not a number of kilometres such as 123456.789."},
        {"nan", "nan", "Odometer: \"nan\" is not a number of kilometres such as 123456.789."},
        {"-5", "-5.000", "Odometer: \"-5.000\" is below zero."},
        // below zero however little: the typed value decides, not the rounded one
        {"-0.0001", "-0.0001", "Odometer: \"-0.0001\" is below zero."},
        {"-0.0004", "-0.0004", "Odometer: \"-0.0004\" is below zero."},
        {"-0", "-0", "Odometer: \"-0\" has a minus sign; the odometer takes no value below zero."},
        {"123456789", "1.2345679E+08",
         "Odometer: \"1.2345679E+08\" is too large; the odometer goes up to 99999999.999 km."},
        {"1e3", "1000.000", nullptr},
        {"184302.4554", "184302.455", nullptr},
    };
    std::string heard;
    for (const OdometerTypedCase& c : cases) {
        messages.shown.clear();
        Type(page->Edit25, c.typed);
        EXPECT_EQ(page->Edit25->text(), c.shown) << c.typed;
        Click(page->Button19);
        EXPECT_EQ(page->Edit25->text(), c.shown) << c.typed;
        if (c.message) {
            EXPECT_EQ(messages.Texts(),
                      QStringList{QString::fromLatin1(c.message) + "\r\nThe odometer was not set."});
            ASSERT_FALSE(messages.shown.empty());
            EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
            EXPECT_EQ(page->focusWidget(), page->Edit25) << c.typed;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << c.typed;
            heard += std::string("#T2,") + c.shown + "\r\n";
            EXPECT_TRUE(WaitUntil([&] { return peer.Received() == heard; })) << c.typed;
        }
        Delay(50);
        EXPECT_EQ(peer.Received(), heard) << c.typed;
    }
    EXPECT_EQ(page->start_fms_output->text(), "STOP");
}

// Reads the device's thresholds into the dialog, edits five fields, sends them, and reads them
// back. This shows that reading and writing agree on the order and the number format of all
// fields.
TEST_F(StoredDataPageTest, ThresholdsRoundTripWithTheSimulatedDevice)
{
    sim::DemoDevice device(QuietDevice());
    Connect(device.PortPath());
    Click(page->start_fms_output);
    ASSERT_TRUE(HeardStart(device));
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(page->Button17);
    ASSERT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    ASSERT_TRUE(Form6()->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }), "#T3\r\n");
    // The number of decimals belongs to the field: none for "1500", one for "50.0", two for
    // "3.50". The same formats are expected again when edited fields are sent.
    const std::array<const char*, T3FieldCount> read = {
        "1500", "1900", "50.0", "80.0", "90.0", "300", "3.50", "2.50", "1.50", "1.20", "10",
        "90.0", "10", "2100", "30", "60.0", "30.0", "90", "10.0", "2.0", "5", "80.0"};
    for (std::size_t i = 0; i < T3FieldCount; ++i)
        EXPECT_EQ(Form6()->Edit[i]->text(), read[i]) << "Edit" << i + 1;

    // The dialog's rules on leaving a field.
    Type(Form6()->Edit[0], "1500.7");
    EXPECT_EQ(Form6()->Edit[0]->text(), "1500.7");
    // The first field has no rule that rounds, so "1500.7" stood as typed. It is replaced by 1600
    // here, and that is the value the sent line and the second reading expect.
    Type(Form6()->Edit[0], "1600");
    Type(Form6()->Edit[2], "80");
    EXPECT_EQ(Form6()->Edit[2]->text(), "80.0");
    Type(Form6()->Edit[6], "2");
    EXPECT_EQ(Form6()->Edit[6]->text(), "2.00");
    // Zero is a value like any other: it is formatted as "0.00" and sent, not treated as an empty
    // field.
    Type(Form6()->Edit[7], "0");
    EXPECT_EQ(Form6()->Edit[7]->text(), "0.00");
    Type(Form6()->Edit[21], "75");
    EXPECT_EQ(Form6()->Edit[21]->text(), "75.0");

    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(Form6()->Button1);
    EXPECT_FALSE(Form6()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    // The fields are joined as they stand on screen, with no comma after the last one, unlike the
    // device's own answer. Only fields 1, 3, 7, 8 and 22 differ from what was read.
    const std::string set = "#T3,1600,1900,80.0,80.0,90.0,300,2.00,0.00,1.50,1.20,10,90.0,10,2100,"
                            "30,60.0,30.0,90,10.0,2.0,5,75.0\r\n";
    ASSERT_TRUE(WaitUntil(
        [&] { return device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }) == set; }));
    // The first threshold is awaited before the set is copied, since the bytes may be recorded
    // before the device has stored them.
    ASSERT_TRUE(WaitUntil([&] {
        return device.With([](sim::OrvexDevice& d) { return d.Stored().thresholds[0]; }) == 1600;
    }));
    // Looking values up by the simulator's names checks that the dialog's positions mean the same
    // to the device: 80, 0 and 75 were typed into fields 3, 8 and 22.
    const auto stored = device.With([](sim::OrvexDevice& d) { return d.Stored().thresholds; });
    EXPECT_EQ(stored[sim::Speed1], 80);
    EXPECT_EQ(stored[sim::HarshAccel], 0);
    EXPECT_EQ(stored[sim::FaultyBrakeSpeed], 75);

    // Read again, the device gives back what was set; CANCEL sends nothing.
    Click(page->Button17);
    ASSERT_TRUE(Form6()->isVisible());
    EXPECT_EQ(Form6()->Edit[0]->text(), "1600");
    EXPECT_EQ(Form6()->Edit[21]->text(), "75.0");
    // Cleared after the dialog has opened, so the #T3 question of this second reading is gone and
    // any byte found later would come from CANCEL.
    device.With([](sim::OrvexDevice& d) { d.ClearRecording(); });
    Click(Form6()->CANCEL);
    EXPECT_FALSE(Form6()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    Delay(100);
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }), "");
    EXPECT_TRUE(messages.shown.empty());
}

// One exchange of the T3 question. An empty onScreen skips the earlier output, and an empty answer
// leaves the device silent; first and last are compared only when the dialog is expected to open.
struct T3ReadCase {
    const char* name;
    std::string onScreen;  // output before the question
    std::string answer;    // the device's answer to "#T3\r\n"
    bool opens;
    const char* first;     // field 1 when the dialog opens
    const char* last;      // field 22
};
// GoogleTest finds this by argument lookup and prints the case's name in its reports instead of a
// dump of the struct's bytes.
void PrintTo(const T3ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class T3ReadTest : public StoredDataPageTest, public ::testing::WithParamInterface<T3ReadCase> {};

TEST_P(T3ReadTest, OpensTheDialogOnlyForACompleteNewAnswer)
{
    const T3ReadCase& c = GetParam();
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    if (!c.onScreen.empty()) {
        peer.Send(c.onScreen);
        // The old output must already be on the page before the question is asked, otherwise it
        // could pass for a new answer. The extra 150 ms lets the rest of it arrive after the first
        // text shows.
        ASSERT_TRUE(WaitUntil([&] { return !Memo().isEmpty(); }));
        Delay(150);
    }
    // The reply is set up before the click, because the click asks the question and has its
    // outcome by the time it returns: the checks below do not wait.
    if (!c.answer.empty())
        peer.Answer("#T3\r\n", c.answer, 100);
    Click(page->Button17);
    EXPECT_EQ(peer.Received(), "#T3\r\n");
    EXPECT_EQ(Form6()->isVisible(), c.opens);
    // The main window is disabled exactly while the dialog is open, so a failed reading must leave
    // it usable.
    EXPECT_EQ(form1->isEnabled(), !c.opens);
    if (c.opens) {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(Form6()->Edit[0]->text(), c.first);
        EXPECT_EQ(Form6()->Edit[21]->text(), c.last);
        Click(Form6()->CANCEL);
        EXPECT_TRUE(form1->isEnabled());
    } else {
        EXPECT_EQ(messages.Texts(), QStringList{"FMS interface didnt answer T3 frame !"});
        EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    }
}

// An answer counts only if it comes after the question and has all 22 values, each ended by a
// comma. Text before "T3," and lines after the answer do no harm, but "...,220\r\n" without its
// last comma is refused, as the value might be cut short.
INSTANTIATE_TEST_SUITE_P(
    Answers, T3ReadTest,
    ::testing::Values(
        T3ReadCase{"plain", "", Answer("") + "\r\n", true, "10", "220"},
        T3ReadCase{"prefix with a comma and a lone CR", "", Answer("$A,") + "\r", true, "10",
                   "220"},
        T3ReadCase{"busy output after the answer", "",
                   Answer("") + "\r\n" + std::string(8, 'x').append("\r\nT1,1\r\n").append(
                                             "T5,1\r\nT6,1\r\nT7,1\r\nT2,1\r\nTx,1\r\nT1,2\r\n"),
                   true, "10", "220"},
        T3ReadCase{"stale answer on screen, device silent", Answer("") + "\r\nT1,5\r\n", "", false,
                   "", ""},
        T3ReadCase{"stale answer in the line in progress", Answer(""), "", false, "", ""},
        T3ReadCase{"incomplete answer", "", "T3,1,2,3,\r\n", false, "", ""},
        T3ReadCase{"no comma after the last value", "",
                   Answer("").substr(0, Answer("").size() - 1) + "\r\n", false, "", ""}),
    [](const auto& info) {
        // GoogleTest test names may not hold spaces, so "no comma after the last value" becomes
        // "no_comma_after_the_last_value". The names must still differ from one another after
        // this.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(StoredDataPageTest, SetIsRefusedForEachKindOfBadField)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Answer("#T3\r\n", Answer("") + "\r\n", 50);
    Click(page->Button17);
    ASSERT_TRUE(Form6()->isVisible());
    // The expected messages are read as Latin-1, so the byte BD stands for the one-half sign. The
    // euro sign has no place in Latin-1 and is expected as "?" in the message, though the field
    // itself holds it.
    const RefusedCase cases[] = {
        {1, "", "Threshold RPM 2 (RPM): the field is empty."},
        {0, "15,00", "Threshold RPM 1 (RPM): \"15,00\" holds a comma."},
        {5, "3e2", "Threshold Idle Time (s): \"3e2\" is not a number such as 1500, 80.0 or -2.50."},
        {13, " 2100", "Threshold Over RPM RPM (RPM): \" 2100\" is not a number such as 1500, 80.0 "
                      "or -2.50."},
        {17, "9\u00BD", "Threshold Faulty Acc. % (%): \"9\xBD\" is not a number such as 1500, "
                        "80.0 or -2.50."},
        {20, "5\u20AC", "Threshold Faulty Brake Time (s): \"5?\" is not a number such as 1500, "
                        "80.0 or -2.50."},
    };
    for (const RefusedCase& c : cases) {
        messages.shown.clear();
        // The good text is put back at the end of each round, so one field at a time is bad and
        // exactly one message can be expected.
        const QString before = Form6()->Edit[c.field]->text();
        // Set directly, without typing, so it is SET's own check that is tested and not the rule
        // on leaving a field.
        Form6()->Edit[c.field]->setText(QString::fromUtf8(c.text));
        Click(Form6()->Button1);
        ASSERT_EQ(messages.shown.size(), 1u) << c.text;
        EXPECT_EQ(messages.shown[0].text,
                  QString::fromLatin1(c.message) + "\r\nThe thresholds were not sent.");
        EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(Form6()->isVisible());
        EXPECT_FALSE(form1->isEnabled());
        EXPECT_EQ(Form6()->focusWidget(), Form6()->Edit[c.field]) << c.text;
        Form6()->Edit[c.field]->setText(before);
    }
    // Across all the refusals the peer has heard only the question that opened the dialog.
    EXPECT_EQ(peer.Received(), "#T3\r\n");

    // A line break set into a field (as a program or a paste can) is refused too.
    Form6()->Edit[3]->setText("80\n0");
    messages.shown.clear();
    Click(Form6()->Button1);
    EXPECT_EQ(messages.Texts(), QStringList{"Threshold Speed 2 (Km/h): the field holds a line "
                                            "break.\r\nThe thresholds were not sent."});
    Form6()->Edit[3]->setText("40");

    // The bytes of a valid SET are the fields as they stand.
    messages.shown.clear();
    Click(Form6()->Button1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(Form6()->isVisible());
    // The question "#T3\r\n" is 5 bytes long, so more than 5 means the SET command has begun to
    // arrive. The short delay lets the rest of it come in before the whole is compared.
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().size() > 5; }));
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n#T3,10,20,30,40,50,60,70,80,90,100,110,120,130,140,150,160,"
                               "170,180,190,200,210,220\r\n");
}

TEST_F(StoredDataPageTest, ANormalisedFieldThatIsNotANumberIsRefusedNotZeroed)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Answer("#T3\r\n", Answer("") + "\r\n", 50);
    Click(page->Button17);
    ASSERT_TRUE(Form6()->isVisible());
    const RefusedCase cases[] = {
        {2, "5,5", "Threshold Speed 1 (Km/h): \"5,5\" holds a comma."},
        {7, "x", "Threshold Harsh Acceleration (m/s2): \"x\" is not a number such as 1500, 80.0 "
                 "or -2.50."},
        {11, "", "Threshold Over Speed Speed (Km/h): the field is empty."},
        {16, "1e999", "Threshold Harsh Break Speed (Km/h): \"1e999\" is not a number such as "
                      "1500, 80.0 or -2.50."},
        {21, "nan", "Threshold Faulty Brake Speed (Km/h): \"nan\" is not a number such as 1500, "
                    "80.0 or -2.50."},
    };
    for (const RefusedCase& c : cases)
        ExpectSetRefuses(c);
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n");

    // Mended, the fields are written with their formats (field 22, left last, too) and sent as
    // shown.
    messages.shown.clear();
    Type(Form6()->Edit[2], "5.5");
    Click(Form6()->Button1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(Form6()->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().size() > 5; }));
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n#T3,10,20,5.5,40,50,60,70,80,90,100,110,120,130,140,150,"
                               "160,170,180,190,200,210,220.0\r\n");
}

// "1e300" in a decimal field was written out as 300 digits and sent: a value the field cannot
// hold stays as typed and SET names the field.
TEST_F(StoredDataPageTest, SetIsRefusedForAValueTheFieldCannotHold)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Answer("#T3\r\n", Answer("") + "\r\n", 50);
    Click(page->Button17);
    ASSERT_TRUE(Form6()->isVisible());
    const RefusedCase cases[] = {
        {2, "1e300", "Threshold Speed 1 (Km/h): \"1e300\" is outside what the field holds, "
                     "-214748364.7 to 214748364.7."},
        {8, "-3e7", "Threshold Deceleration (m/s2): \"-3e7\" is outside what the field holds, "
                    "-21474836.47 to 21474836.47."},
        {0, "99999999999", "Threshold RPM 1 (RPM): \"99999999999\" is outside what the field "
                           "holds, -2147483647 to 2147483647."},
        {13, "1500.000000001", "Threshold Over RPM RPM (RPM): \"1500.000000001\" is longer than "
                               "the 12 characters the field holds."},
    };
    for (const RefusedCase& c : cases)
        ExpectSetRefuses(c);
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n");

    // The largest value a field holds is written out and sent.
    messages.shown.clear();
    Type(Form6()->Edit[2], "214748364.7");
    Click(Form6()->Button1);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().size() > 5; }));
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n#T3,10,20,214748364.7,40,50,60,70,80,90,100,110,120,130,"
                               "140,150,160,170,180,190,200,210,220\r\n");
}

TEST_F(StoredDataPageTest, ClosingTheDialogIsCancel)
{
    PtyPeer peer;
    Connect(peer.Path());
    RunDisplay();
    peer.Answer("#T3\r\n", Answer("") + "\r\n", 50);
    Click(page->Button17);
    ASSERT_TRUE(Form6()->isVisible());
    // Closes the window itself rather than clicking CANCEL. The main window must be enabled again
    // this way too, or the program would be left without a usable window.
    Form6()->close();
    EXPECT_FALSE(Form6()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    Delay(50);
    EXPECT_EQ(peer.Received(), "#T3\r\n");
}

TEST_F(StoredDataPageTest, TheDialogHasTheDesignsCaptionsAndNames)
{
    EXPECT_EQ(Form6()->windowTitle(), "T3 Thresholds");
    EXPECT_EQ(Form6()->objectName(), "Form6");
    EXPECT_EQ(Find<QLabel>(Form6(), "THRESHOLD_RPM1")->text(), "Threshold RPM 1 (RPM)");
    EXPECT_EQ(Find<QLabel>(Form6(), "StaticText21")->text(), "Threshold Faulty Brake Speed (Km/h)");
    // Object names count from 1 and the array from 0, so "Edit22" is Edit[21].
    EXPECT_EQ(Find<QLineEdit>(Form6(), "Edit22"), Form6()->Edit[21]);
    EXPECT_EQ(Find<QPushButton>(Form6(), "Button1")->text(), "SET");
    EXPECT_EQ(Find<QPushButton>(Form6(), "CANCEL")->text(), "CANCEL");
    // Every caption is compared with the T3Fields table, so the labels on screen and the table
    // cannot drift apart.
    for (std::size_t i = 0; i < T3FieldCount; ++i)
        EXPECT_EQ(Form6()->Caption[i]->text().toStdString(), T3Fields[i].caption);
}

}  // namespace
}  // namespace tv::test
