// The "Send CAN frame" group: its field checks and the exact frame the device hears.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "CanPageFixture.h"
#include "link/Protocol.h"
#include "support/HexBytes.h"

namespace tv::test {
namespace {

class SendGroupTest : public CanPageTest {
protected:
    // The user types `text` into the field and presses Enter.
    void Enter(QLineEdit* edit, const QString& text)
    {
        // setText replaces the text without ending the edit. The Return key makes the line edit
        // emit editingFinished, and that is when the field is checked.
        edit->setText(text);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(SendGroupTest, IsShownAndSendsOnlyWhileConnected)
{
    EXPECT_FALSE(page->GroupBox6->isHidden());
    EXPECT_EQ(page->GroupBox6->title(), "Send CAN frame");
    EXPECT_TRUE(page->RadioButton_29bits->isChecked());
    EXPECT_EQ(page->Edit21->text(), "1FFFFFFF");
    EXPECT_EQ(page->Edit22->text(), "8");
    for (QLineEdit* digit : page->Edit_digit)
        EXPECT_EQ(digit->text(), "FF");
    // The ampersand is Qt's shortcut marker and stays in text(), so D is the button's shortcut
    // key.
    EXPECT_EQ(page->Button_send_can->text(), "SEN&D");
    EXPECT_FALSE(page->Button_send_can->isEnabled());
    ConnectLogMode();
    DismissPopup();
    // The popup was dismissed with the default state 0x1, a read-only bus, and the button is
    // enabled all the same. It follows the connection; whether the bus permits sending is decided
    // at the click, as the ReadOnlyBus case below shows.
    EXPECT_TRUE(page->Button_send_can->isEnabled());
    Click(page->start_LOG_mode);
    EXPECT_FALSE(page->Button_send_can->isEnabled());
}

struct FieldCase {
    const char* name;
    bool identifier;  // Edit21, else Edit22
    bool extended;
    const char* typed;
    const char* result;
    const char* message;  // the plain message box, or empty
};

class FieldTest : public SendGroupTest, public ::testing::WithParamInterface<FieldCase> {};

// Runs without a connection, so the field checks must not depend on one. The frame type is chosen
// before typing because it sets the identifier's limit: 800 is replaced by 0 with 11 bits but
// would fit in 29.
TEST_P(FieldTest, ChecksTheFieldWhenEditingEnds)
{
    const FieldCase& c = GetParam();
    (c.extended ? page->RadioButton_29bits : page->RadioButton_11bits)->setChecked(true);
    QLineEdit* edit = c.identifier ? page->Edit21 : page->Edit22;
    Enter(edit, c.typed);
    EXPECT_EQ(edit->text(), c.result);
    // An empty message means that no box may appear. Otherwise the list comparison demands exactly
    // one box with this text.
    if (*c.message) {
        ASSERT_EQ(messages.Texts(), QStringList{c.message});
        EXPECT_EQ(messages.shown[0].source, MsgSource::Plain);
    } else {
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    }
}

// A valid identifier is rewritten in upper case without leading zeros, so 0018fef1 becomes 18FEF1.
// One that is too large turns into 0 with no box at this point; the user is told at SEND. The
// length FFFFFFFF counts as too small rather than too big because it is taken as a negative
// number.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTest,
    ::testing::Values(FieldCase{"IdNotHex", true, true, "12G", "0", "not HEX number !"},
                      FieldCase{"IdRewritten", true, true, "0018fef1", "18FEF1", ""},
                      FieldCase{"IdAbove29Bits", true, true, "20000000", "0", ""},
                      FieldCase{"IdAbove11Bits", true, false, "800", "0", ""},
                      FieldCase{"Id11Bits", true, false, "7ff", "7FF", ""},
                      FieldCase{"LengthNotHex", false, true, "x", "8", "HEX text only !"},
                      FieldCase{"LengthTooBig", false, true, "9", "8", "too big ID"},
                      FieldCase{"LengthNegative", false, true, "FFFFFFFF", "8", "too small ID"},
                      FieldCase{"LengthKept", false, true, "3", "3", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
    const char* name;
    bool extended;
    const char* id;
    const char* length;
    const char* data;  // the first data fields, space-separated
    const char* frame;  // what the device hears, as hexadecimal pairs; empty: refused
    const char* message;
};

class SendTest : public SendGroupTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTest, WritesTheStreamFrame)
{
    const SendCase& c = GetParam();
    ConnectLogMode();
    DismissPopup(0x0);  // no traffic: the device may send
    (c.extended ? page->RadioButton_29bits : page->RadioButton_11bits)->setChecked(true);
    // These texts are set without Enter, so the check at the end of editing does not replace them
    // and SEND has to judge them itself. That is why 800 with 11 bits gives the general "check
    // again" message here, while EnteredTest, which presses Enter, gets one that names the
    // replacement.
    page->Edit21->setText(c.id);
    page->Edit22->setText(c.length);
    // Empty data yields no parts and leaves the data fields at their default FF, which is what
    // ExtendedDefaults sends.
    const QStringList data = QString(c.data).split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < data.size(); ++i)
        page->Edit_digit[static_cast<std::size_t>(i)]->setText(data[i]);
    // The peer has already received the LOG request, so the position is noted and just the bytes
    // after it are compared.
    const std::size_t before = peer.Received().size();
    Click(page->Button_send_can);
    const std::string expected = tv::testing::Bytes(c.frame);
    // The bytes arrive through a pseudo-terminal some time after the click, so the test waits for
    // as many as it expects. A refused case has nothing to wait for.
    if (!expected.empty()) {
        ASSERT_TRUE(WaitUntil([&] { return HeardSince(before).size() >= expected.size(); }));
    }
    // DISCONNECT's exit frame marks the end of what the send wrote.
    Click(page->start_LOG_mode);
    const std::string heard = HeardSince(before);
    // What precedes the exit frame must equal the expected bytes, so surplus output fails too, and
    // a refused case must have nothing there. If the exit frame is not found, find returns npos
    // and the whole text is compared.
    EXPECT_EQ(heard.substr(0, heard.find(std::string(FmsControlFrame))), expected);
    EXPECT_EQ(messages.Texts(), *c.message ? QStringList{c.message} : QStringList{});
}

// In Standard, 06 is the size of the whole frame, A1 23 holds the marker A and the identifier 123,
// and AA BB is the data. The last byte is the low byte of the sum of those before it:
// 06+A1+23+AA+BB = 22F, so 2F. A 29-bit frame has four identifier bytes instead and may go without
// data.
INSTANTIATE_TEST_SUITE_P(
    Frames, SendTest,
    ::testing::Values(
        SendCase{"Standard", false, "123", "2", "AA bb", "06 A1 23 AA BB 2F", ""},
        SendCase{"ExtendedDefaults", true, "1FFFFFFF", "8", "",
                 "0E 1F FF FF FF FF FF FF FF FF FF FF FF 22", ""},
        SendCase{"ExtendedNoData", true, "123", "0", "", "06 00 00 01 23 2A", ""},
        SendCase{"StandardNoData", false, "123", "0", "", "",
                 "An 11-bit frame needs at least one data byte: please set Length to 1 or more."},
        SendCase{"BadDataByte", true, "123", "1", "1G", "", "Please check again values!!!"},
        SendCase{"IdTooLargeFor11Bits", false, "800", "1", "", "",
                 "Please check again values!!!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SendGroupTest, WhatTheUserTypesAfterAReplacementIsSentEvenBeforeTheFieldIsChecked)
{
    ConnectLogMode();
    DismissPopup(0x0);
    page->RadioButton_11bits->setChecked(true);
    // Leaves a replacement on record: SEND would now refuse the frame because 800 was turned into
    // 0.
    Enter(page->Edit21, "800");
    ASSERT_EQ(page->Edit21->text(), "0");
    page->Edit22->setText("1");
    // With the 0 selected, the typed text replaces it. No Return follows, so the field still waits
    // for its check when SEND is triggered, and typing alone must lift the refusal.
    page->Edit21->selectAll();
    QTest::keyClicks(page->Edit21, "7ff");
    const std::size_t before = peer.Received().size();
    page->Button_send_can->click();  // its shortcut: the field keeps the focus
    const std::string expected = tv::testing::Bytes("05 A7 FF FF AA");
    ASSERT_TRUE(WaitUntil([&] { return HeardSince(before).size() >= expected.size(); }));
    // There is no DISCONNECT here to mark an end, so the comparison covers just the length of the
    // expected frame.
    EXPECT_EQ(HeardSince(before).substr(0, expected.size()), expected);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

// The fields as the user leaves them: typed, each ended with Enter, then SEND.
struct EnteredCase {
    const char* name;
    // State 0x1 makes the bus read-only and the frame is refused; 0x0 and 0x2 let it through.
    unsigned report;  // the state of the device's bus report
    bool extended;
    const char* ids;      // typed into ID CAN one after the other ("|" between); empty: left
    const char* lengths;  // the same for Length
    const char* frame;    // what the device hears; empty: nothing
    const char* messages;  // every box in order ("|" between), each a plain message box
};

// GoogleTest finds this overload by argument lookup and prints the case name in its output instead
// of the bytes of the struct.
void PrintTo(const EnteredCase& c, std::ostream* out)
{
    *out << c.name;
}

class EnteredTest : public SendGroupTest, public ::testing::WithParamInterface<EnteredCase> {};

TEST_P(EnteredTest, SendsOnlyWhatTheUserEnteredAndTheBusAllows)
{
    const EnteredCase& c = GetParam();
    ConnectLogMode();
    DismissPopup(c.report);
    (c.extended ? page->RadioButton_29bits : page->RadioButton_11bits)->setChecked(true);
    // Each part is a complete entry with its own check. In "800|7FF" the first is replaced by 0
    // and the second must clear the record of that, or SEND would still refuse.
    for (const QString& id : QString(c.ids).split('|', Qt::SkipEmptyParts))
        Enter(page->Edit21, id);
    for (const QString& length : QString(c.lengths).split('|', Qt::SkipEmptyParts))
        Enter(page->Edit22, length);
    const std::size_t before = peer.Received().size();
    Click(page->Button_send_can);
    const std::string expected = tv::testing::Bytes(c.frame);
    if (!expected.empty()) {
        ASSERT_TRUE(WaitUntil([&] { return HeardSince(before).size() >= expected.size(); }));
    }
    Click(page->start_LOG_mode);
    const std::string heard = HeardSince(before);
    EXPECT_EQ(heard.substr(0, heard.find(std::string(FmsControlFrame))), expected);
    // The order counts: a box from a field check comes before the one from SEND. IdNotHex
    // therefore expects two boxes, while 800 with 11 bits gives none until SEND.
    EXPECT_EQ(messages.Texts(), QString(c.messages).split('|', Qt::SkipEmptyParts));
    for (const Message& shown : messages.shown)
        EXPECT_EQ(shown.source, MsgSource::Plain) << shown.text.toStdString();
}

// When both fields were replaced, SEND reports them in a single box, the identifier first.
// EnteredAgainAfterAReplacement keeps just the box that typing 9 raised, and its frame goes out.
// ReadWriteNode sends one default data byte: 07+01+23+FF = 12A, so the checksum is 2A.
INSTANTIATE_TEST_SUITE_P(
    Fields, EnteredTest,
    ::testing::Values(
        EnteredCase{"Id800On11Bits", 0x0, false, "800", "1", "",
                    "ID CAN 800 is above 7FF, the largest 11-bit identifier, and was replaced "
                    "by 0.\r\nThe frame was not sent."},
        EnteredCase{"Id7FFOn11Bits", 0x0, false, "7ff", "1", "05 A7 FF FF AA", ""},
        EnteredCase{"IdAbove29Bits", 0x0, true, "20000000", "", "",
                    "ID CAN 20000000 is above 1FFFFFFF, the largest 29-bit identifier, and was "
                    "replaced by 0.\r\nThe frame was not sent."},
        EnteredCase{"IdNotHex", 0x0, true, "12G", "", "",
                    "not HEX number !|ID CAN 12G is not a hexadecimal number and was replaced "
                    "by 0.\r\nThe frame was not sent."},
        EnteredCase{"Length9", 0x0, true, "", "9", "",
                    "too big ID|Length 9 is above 8 and was replaced by 8.\r\n"
                    "The frame was not sent."},
        EnteredCase{"LengthNotNumber", 0x0, true, "", "x", "",
                    "HEX text only !|Length x is not a hexadecimal number and was replaced by "
                    "8.\r\nThe frame was not sent."},
        EnteredCase{"IdAndLength", 0x0, false, "800", "9", "",
                    "too big ID|ID CAN 800 is above 7FF, the largest 11-bit identifier, and was "
                    "replaced by 0.\r\nLength 9 is above 8 and was replaced by 8.\r\n"
                    "The frame was not sent."},
        EnteredCase{"EnteredAgainAfterAReplacement", 0x0, false, "800|7FF", "9|1",
                    "05 A7 FF FF AA", "too big ID"},
        EnteredCase{"ReadOnlyBus", 0x1, true, "", "", "",
                    "250K CAN Network detected on CAN1 wires! Connected on CAN1 wires in "
                    "read-only mode. Play feature is not available.\r\nThe frame was not sent."},
        EnteredCase{"ReadWriteNode", 0x2, true, "123", "1", "07 00 00 01 23 FF 2A", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tv::test
