/*
 * Checks the two stages between the text fields of the send group and the bytes given to the
 * device. The field checks return the text to show, a short message and a sentence saying why a
 * value was replaced; BuildSendFrame then takes those sentences along with the field texts and
 * returns either a frame or a message, never both in the cases here. Because the sentences travel
 * from the first stage to the second, a value the user did not type is not sent unnoticed.
 */
#include <gtest/gtest.h>

#include "canmon/SendFrame.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

struct FieldCase {
    const char* text;
    // Chooses the identifier's limit, 1FFFFFFF when true and 7FF when false. The length check
    // takes no such argument.
    bool extended;
    const char* result;
    const char* message;
};

// An accepted identifier is written back in upper case without leading zeros. A number above the
// limit becomes 0 with an empty message, even at 17 digits, which no 64-bit integer can hold; text
// that is no number becomes 0 with a message.
TEST(SendFrameFields, IdentifierFieldIsRewrittenOrReset)
{
    const FieldCase cases[] = {
        {"1fffffff", true, "1FFFFFFF", ""},  {"0000123", false, "123", ""},
        {"000", true, "0", ""},              {"7FF", false, "7FF", ""},
        {"800", false, "0", ""},             {"20000000", true, "0", ""},
        {"123456789ABCDEF01", true, "0", ""}, {"12G", true, "0", "not HEX number !"},
        {"", true, "0", "not HEX number !"}, {"-1", false, "0", "not HEX number !"},
    };
    for (const FieldCase& c : cases) {
        const FieldCheck check = CheckCanIdentifierField(c.text, c.extended);
        EXPECT_EQ(check.text, c.result) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
    }
}

// Unlike the identifier, an accepted length keeps the text as typed, so "08" stays "08". FFFFFFFF
// reads as -1 and is therefore too small, while 100000000 needs a 33rd bit and gets the message
// for unreadable text.
TEST(SendFrameFields, LengthFieldIsKeptOrReset)
{
    const FieldCase cases[] = {
        {"0", true, "0", ""},
        {"08", true, "08", ""},
        {"9", true, "8", "too big ID"},
        {"A", true, "8", "too big ID"},
        {"FFFFFFFF", true, "8", "too small ID"},  // a 32-bit number below 0
        {"100000000", true, "8", "HEX text only !"},
        {"x", true, "8", "HEX text only !"},
        {"", true, "8", "HEX text only !"},
    };
    for (const FieldCase& c : cases) {
        const FieldCheck check = CheckCanLengthField(c.text);
        EXPECT_EQ(check.text, c.result) << c.text;
        EXPECT_EQ(check.message, c.message) << c.text;
    }
}

// The sentence can be more exact than the short message: 100000000 is reported here as above 8.
// Quoted text is cut to 16 bytes; in the last row the two-byte character would occupy bytes 16 and
// 17, so the cut falls after 15. Changing only the case, as for 7ff, is no replacement.
TEST(SendFrameFields, AReplacementSaysWhy)
{
    const struct {
        bool identifier;  // else the length field
        const char* text;
        bool extended;
        const char* replaced;  // empty: the text is kept as the user's
    } cases[] = {
        {true, "800", false, "ID CAN 800 is above 7FF, the largest 11-bit identifier, and was "
                             "replaced by 0."},
        {true, "7ff", false, ""},
        {true, "20000000", true, "ID CAN 20000000 is above 1FFFFFFF, the largest 29-bit "
                                 "identifier, and was replaced by 0."},
        {true, "12G", true, "ID CAN 12G is not a hexadecimal number and was replaced by 0."},
        {true, "", true, "ID CAN is empty and was replaced by 0."},
        {true, "123456789ABCDEF0123", true, "ID CAN 123456789ABCDEF0... is above 1FFFFFFF, the "
                                            "largest 29-bit identifier, and was replaced by 0."},
        {false, "8", true, ""},
        {false, "9", true, "Length 9 is above 8 and was replaced by 8."},
        {false, "100000000", true, "Length 100000000 is above 8 and was replaced by 8."},
        {false, "FFFFFFFF", true, "Length FFFFFFFF is below 0 and was replaced by 8."},
        {false, "x", true, "Length x is not a hexadecimal number and was replaced by 8."},
        {false, "", true, "Length is empty and was replaced by 8."},
        // a long text is cut short, never inside a character
        {false, "0123456789abcde\xC3\xA9", true,
         "Length 0123456789abcde... is not a hexadecimal number and was replaced by 8."},
    };
    for (const auto& c : cases) {
        const FieldCheck check = c.identifier ? CheckCanIdentifierField(c.text, c.extended)
                                              : CheckCanLengthField(c.text);
        EXPECT_EQ(check.replaced, c.replaced) << c.text;
    }
}

TEST(SendFrame, RefusesAReplacedFieldOrAReadOnlyBus)
{
    SendFrameFields fields;
    // The identifier itself keeps its valid initial value, so the refusal can come only from this
    // sentence.
    fields.identifierReplaced = "ID CAN 20000000 is above 1FFFFFFF.";
    SendFrameResult result = BuildSendFrame(fields);
    EXPECT_TRUE(result.frame.empty());
    EXPECT_EQ(result.message, "ID CAN 20000000 is above 1FFFFFFF.\r\nThe frame was not sent.");
    // Empty optionals mean that the texts in the fields are to be left as they are.
    EXPECT_FALSE(result.identifierText || result.lengthText);

    fields.lengthReplaced = "Length 9 is above 8.";
    EXPECT_EQ(BuildSendFrame(fields).message,
              "ID CAN 20000000 is above 1FFFFFFF.\r\nLength 9 is above 8.\r\n"
              "The frame was not sent.");
    fields.identifierReplaced.clear();
    EXPECT_EQ(BuildSendFrame(fields).message, "Length 9 is above 8.\r\nThe frame was not sent.");

    // The bus comes first: nothing the fields hold can be sent.
    fields.readOnlyReport = "250K CAN Network detected on CAN1 wires!";
    // The length sentence is still set at this point, yet the message leaves it out.
    result = BuildSendFrame(fields);
    EXPECT_TRUE(result.frame.empty());
    EXPECT_EQ(result.message,
              "250K CAN Network detected on CAN1 wires!\r\nThe frame was not sent.");

    // A field that SEND resets says why, for the next SEND.
    SendFrameFields switched;
    // 800 fits 29 bits but not 11, so a text accepted earlier can become too large when the frame
    // type changes. BuildSendFrame therefore checks the fields again itself.
    switched.extended = false;
    switched.identifier = "800";
    result = BuildSendFrame(switched);
    EXPECT_EQ(result.message, "Please check again values!!!");
    EXPECT_EQ(result.identifierText, "0");
    // Given back in the next SendFrameFields, this sentence makes that call refuse as well, as the
    // first part of this test shows.
    EXPECT_EQ(result.identifierReplaced,
              "ID CAN 800 is above 7FF, the largest 11-bit identifier, and was replaced by 0.");
    EXPECT_TRUE(result.lengthReplaced.empty());
}

TEST(SendFrame, BuildsTheStreamFrameWithItsChecksum)
{
    SendFrameFields fields;
    fields.extended = false;
    fields.identifier = "123";
    fields.length = "2";
    fields.data = {"AA", "bb", "zz", "", "", "", "", ""};  // fields past the length are not read
    const SendFrameResult result = BuildSendFrame(fields);
    // The size byte counts itself, two identifier bytes, two data bytes and the checksum, which
    // makes 06. The checksum is the low byte of 06 + A1 + 23 + AA + BB = 22F.
    EXPECT_EQ(result.frame, testing::Bytes("06 A1 23 AA BB 2F"));
    EXPECT_TRUE(result.message.empty());

    // the group's initial values
    EXPECT_EQ(BuildSendFrame(SendFrameFields{}).frame,
              testing::Bytes("0E 1F FF FF FF FF FF FF FF FF FF FF FF 22"));
}

// Each set of fields spoils one value and leaves the others at their valid initial ones, so the
// refusal has a single cause.
TEST(SendFrame, RefusesBadValues)
{
    SendFrameFields badId;
    badId.identifier = "xyz";
    SendFrameFields badLength;
    badLength.length = "9";
    SendFrameFields badData;
    // Hex 100 is 256, one more than a byte holds. The last data field is read because the initial
    // length is 8.
    badData.data[7] = "100";
    SendFrameFields tooLargeFor11Bit;
    tooLargeFor11Bit.extended = false;
    tooLargeFor11Bit.identifier = "800";

    for (const SendFrameFields& fields : {badId, badLength, badData, tooLargeFor11Bit}) {
        const SendFrameResult result = BuildSendFrame(fields);
        EXPECT_TRUE(result.frame.empty());
        EXPECT_EQ(result.message, "Please check again values!!!");
    }
    // The device would refuse the four bytes of an 11-bit frame without data.
    SendFrameFields noData11;
    noData11.extended = false;
    noData11.identifier = "123";
    noData11.length = "0";
    const SendFrameResult refused = BuildSendFrame(noData11);
    EXPECT_TRUE(refused.frame.empty());
    EXPECT_EQ(refused.message,
              "An 11-bit frame needs at least one data byte: please set Length to 1 or more.");
    EXPECT_FALSE(refused.identifierText || refused.lengthText);
    // The same values pass as a 29-bit frame, whose identifier takes four bytes: the frame is six
    // bytes long even without data.
    noData11.extended = true;
    EXPECT_EQ(BuildSendFrame(noData11).frame, testing::Bytes("06 00 00 01 23 2A"));

    // Only the field at fault gets a replacement text. A bad data byte is refused without
    // resetting the identifier.
    EXPECT_EQ(BuildSendFrame(badId).identifierText, "0");
    EXPECT_FALSE(BuildSendFrame(badId).lengthText.has_value());
    EXPECT_EQ(BuildSendFrame(badLength).lengthText, "8");
    EXPECT_FALSE(BuildSendFrame(badData).identifierText.has_value());
}

}  // namespace
}  // namespace tv
