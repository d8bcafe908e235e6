// Signals by name: the newest frames kept, described by a database, and written as text and JSON.
#include <gtest/gtest.h>

#include "canmon/CanSignals.h"
#include "canmon/DecodeLines.h"
#include "canmon/NewestFrames.h"

namespace tv {
namespace {

// The frame gets as many bytes as the list holds, so its length can be less than eight. The list
// must fit into frame.bytes, as nothing here checks it.
CanFrame Frame8(std::uint32_t id, bool extended, std::initializer_list<std::uint8_t> data)
{
    CanFrame frame;
    frame.id = id;
    frame.extended = extended;
    // length serves as the write position and ends up as the number of bytes.
    for (std::uint8_t byte : data)
        frame.bytes[frame.length++] = byte;
    return frame;
}

// The physical value is the raw value times factor plus offset. Torque with raw 150, factor 1 and
// offset -125 reads 25.
SignalDefinition Named(const char* name, int startBit, int length, double factor, double offset,
                        const char* unit)
{
    SignalDefinition s;
    s.name = name;
    s.startBit = startBit;
    s.length = length;
    s.factor = factor;
    s.offset = offset;
    s.unit = unit;
    return s;
}

// An engine message (29-bit, any source) and a body message (11-bit) with a value table, a unit
// that is no UTF-8 and a name that needs escaping in JSON.
SignalDatabase WiperAndEngine()
{
    MessageDefinition engine;
    engine.name = "EEC1";
    engine.id = 0x0CF00400;
    engine.extended = true;
    engine.signals = {Named("EngineSpeed", 24, 16, 0.125, 0, "rpm"),
                      Named("Torque", 16, 8, 1, -125, "%")};
    MessageDefinition body;
    body.name = "Body";
    body.id = 0x123;
    body.extended = false;
    body.length = 3;
    SignalDefinition door = Named("Door", 0, 2, 1, 0, "");
    door.valueNames = {{0, "Closed"}, {1, "Open \"wide\""}};
    // The unit is split into two literals because C is a hexadecimal digit: written together,
    // \xB0C would be read as one escape.
    body.signals = {door, Named("Temp", 8, 8, 0.5, -40, "\xB0" "C"),
                    Named("Far", 16, 16, 1, 0, "km")};  // beyond a 3-byte frame
    SignalDatabase database;
    database.Add({engine, body});
    return database;
}

TEST(NewestFramesTest, KeepsTheNewestFramePerIdentifierAndSaysWhichChanged)
{
    NewestFrames frames;
    frames.Keep(Frame8(0x0CF00400, true, {1, 2}));
    frames.Keep(Frame8(0x400, false, {9}));
    // Replaces the first frame, which has the same identifier, so two entries remain out of three
    // calls.
    frames.Keep(Frame8(0x0CF00400, true, {3, 4}));
    ASSERT_EQ(frames.Entries().size(), 2u);
    // 11-bit identifiers first, whatever came first.
    auto it = frames.Entries().begin();
    EXPECT_EQ(it->second.frame.id, 0x400u);
    ++it;
    EXPECT_EQ(it->second.frame.bytes[0], 3);
    EXPECT_TRUE(it->second.changed);
    // The reader clears the flag and Keep sets it again when the content differs. An identical
    // frame must leave it cleared. The iterator is used across these calls, so updating an entry
    // must not invalidate it.
    it->second.changed = false;
    frames.Keep(Frame8(0x0CF00400, true, {3, 4}));  // the same again
    EXPECT_FALSE(it->second.changed);
    // The one byte left equals the old first byte, so the change shows only if the length is
    // compared too.
    frames.Keep(Frame8(0x0CF00400, true, {3}));  // shorter
    EXPECT_TRUE(it->second.changed);
    frames.Clear();
    EXPECT_TRUE(frames.Entries().empty());
}

TEST(DescribeFrameTest, NamesTheMessageAndEverySignalTheFrameHolds)
{
    const SignalDatabase database = WiperAndEngine();
    DecodedMessage scratch;
    MessageText text;
    // Source address 0x21: the message names none, so any source matches.
    ASSERT_TRUE(DescribeFrame(database, Frame8(0x0CF00421, true, {0, 0, 150, 0x04, 0x27, 0, 0, 0}),
                              scratch, text));
    EXPECT_EQ(text.title, "EEC1 (0CF00421)");
    ASSERT_EQ(text.values.size(), 2u);
    EXPECT_EQ(text.values[0].name, "EngineSpeed");
    // Bytes 3 and 4 are read low byte first: 0x2704 is 9988, and 9988 * 0.125 = 1248.5.
    EXPECT_EQ(text.values[0].value, "1248.5 rpm");
    EXPECT_EQ(text.values[1].value, "25 %");

    // A raw value with all bits set means that the signal is not available, so no number is
    // computed from it. Five bytes are enough here, because EngineSpeed ends with bit 39.
    ASSERT_TRUE(DescribeFrame(database, Frame8(0x0CF00400, true, {0, 0, 0xFF, 0xFF, 0xFF}), scratch,
                              text));
    EXPECT_EQ(text.values[0].value, "not available");
    EXPECT_EQ(text.values[1].value, "not available");

    ASSERT_TRUE(DescribeFrame(database, Frame8(0x123, false, {1, 100, 7}), scratch, text));
    EXPECT_EQ(text.title, "Body (123)");
    // Far needs bits 16 to 31, but three bytes end at bit 23.
    ASSERT_EQ(text.values.size(), 2u) << "a signal beyond the frame is left out";
    EXPECT_EQ(text.values[0].value, "Open \"wide\"");
    EXPECT_EQ(text.values[1].value, "10 \xB0" "C");

    // The same text object still holds the Body message, so a failed lookup has to empty it or the
    // caller would show old values.
    EXPECT_FALSE(DescribeFrame(database, Frame8(0x124, false, {1}), scratch, text));
    EXPECT_TRUE(text.title.empty());
    EXPECT_TRUE(text.values.empty());
}

TEST(DatabaseListTest, OnePathALineInOrderWithoutBlanksOrRepeats)
{
    // Covers both line endings, a line of blanks, a space inside a path, a repeat that keeps its
    // first place and a last line without an end.
    EXPECT_EQ(ParseDatabaseList("/a/x.dbc\r\n\r\n  \n/b/y y.dbc\n/a/x.dbc\n/c.dbc"),
              (std::vector<std::string>{"/a/x.dbc", "/b/y y.dbc", "/c.dbc"}));
    EXPECT_EQ(FormatDatabaseList({"/a/x.dbc", "/b/y y.dbc"}), "/a/x.dbc\n/b/y y.dbc\n");
    EXPECT_EQ(ParseDatabaseList(FormatDatabaseList({"C:\\d\\e.dbc"})),
              std::vector<std::string>{"C:\\d\\e.dbc"});
    EXPECT_TRUE(ParseDatabaseList("").empty());
}

TEST(UnixSecondsTextTest, SixDecimalsWhateverTheSign)
{
    EXPECT_EQ(UnixSecondsText(1436509052249713), "1436509052.249713");
    EXPECT_EQ(UnixSecondsText(5), "0.000005");
    EXPECT_EQ(UnixSecondsText(0), "0.000000");
    // The sign has to be handled apart from the fraction: plain division and remainder would give
    // -1 and -500000, with a second minus after the point.
    EXPECT_EQ(UnixSecondsText(-1500000), "-1.500000");
}

struct JsonCase {
    const char* name;
    // A std::string rather than a char pointer, so that a text can contain a zero byte.
    std::string text;
    std::string json;
};
class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, IsAValidJsonString)
{
    std::string out;
    AppendJsonString(out, GetParam().text);
    EXPECT_EQ(out, GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonStringTest,
    ::testing::Values(
        JsonCase{"Plain", "km/h", "\"km/h\""},
        JsonCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"ControlCharacters", std::string("\n\r\t\x01\x1F\x7F", 6),
                 "\"\\n\\r\\t\\u0001\\u001F\\u007F\""},
        JsonCase{"Nul", std::string("a\0b", 3), "\"a\\u0000b\""},
        JsonCase{"Utf8StaysAsItIs", "\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x9A\x9A",
                 "\"\xC2\xB0" "C \xE2\x82\xAC \xF0\x9F\x9A\x9A\""},
        JsonCase{"Latin1DegreeSign", "\xB0" "C", "\"\xC2\xB0" "C\""},
        JsonCase{"Latin1Letters", "Gr\xF6\xDF" "e", "\"Gr\xC3\xB6\xC3\x9F" "e\""},
        JsonCase{"CutSequence", "\xE2\x82", "\"\xC3\xA2\xC2\x82\""},
        JsonCase{"OverlongSlash", "\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},
        JsonCase{"Surrogate", "\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodedFrameLineTest, TextAndJsonOfAKnownFrame)
{
    const SignalDatabase database = WiperAndEngine();
    DecodedMessage decoded;
    // Torque's raw FE is the error code, one below the FF for not available. The text shows
    // "error" in place of a value; the JSON has null and a separate state, so a reader does not
    // take it for a number.
    const CanFrame engine = Frame8(0x0CF00400, true, {0, 0, 0xFE, 0x04, 0x27, 0, 0, 0});
    ASSERT_TRUE(database.Decode(engine.id, engine.extended, engine.Data(), decoded));
    EXPECT_EQ(DecodedFrameText(1436509052249713, engine, decoded),
              "1436509052.249713 0CF00400 EEC1 EngineSpeed=1248.5 rpm; Torque=error");
    EXPECT_EQ(DecodedFrameJson(1436509052249713, engine, decoded),
              "{\"time\": 1436509052.249713, \"id\": \"0CF00400\", \"extended\": true, "
              "\"message\": \"EEC1\", \"signals\": ["
              "{\"name\": \"EngineSpeed\", \"value\": 1248.5, \"unit\": \"rpm\"}, "
              "{\"name\": \"Torque\", \"value\": null, \"unit\": \"%\", \"state\": \"error\"}]}");

    const CanFrame body = Frame8(0x123, false, {1, 100, 7});
    ASSERT_TRUE(database.Decode(body.id, body.extended, body.Data(), decoded));
    EXPECT_EQ(DecodedFrameText(1, body, decoded),
              "0.000001 123 Body Door=Open \"wide\"; Temp=10 \xB0" "C");
    // A named value keeps its raw number in the JSON and adds the name as text, while the plain
    // line shows just the name. The unit's single byte B0 stays as it is in the plain line but
    // becomes C2 B0 here, since JSON must be UTF-8.
    EXPECT_EQ(DecodedFrameJson(1, body, decoded),
              "{\"time\": 0.000001, \"id\": \"123\", \"extended\": false, \"message\": \"Body\", "
              "\"signals\": [{\"name\": \"Door\", \"value\": 1, \"unit\": \"\", "
              "\"text\": \"Open \\\"wide\\\"\"}, "
              "{\"name\": \"Temp\", \"value\": 10, \"unit\": \"\xC2\xB0" "C\"}]}");
}

TEST(DecodedFrameLineTest, AFrameNoDatabaseKnowsShowsItsData)
{
    const SignalDatabase database = WiperAndEngine();
    DecodedMessage decoded;
    const CanFrame unknown = Frame8(0x18FEF1EE, true, {0x12, 0xAB});
    EXPECT_FALSE(database.Decode(unknown.id, unknown.extended, unknown.Data(), decoded));
    // The formatters are not told that Decode failed and have to see it from decoded. The plain
    // line then falls back to the data bytes, whereas the JSON has a null message and no signals.
    EXPECT_EQ(DecodedFrameText(2000000, unknown, decoded), "2.000000 18FEF1EE (unknown) 12 AB");
    EXPECT_EQ(DecodedFrameJson(2000000, unknown, decoded),
              "{\"time\": 2.000000, \"id\": \"18FEF1EE\", \"extended\": true, \"message\": null, "
              "\"signals\": []}");
    const CanFrame empty = Frame8(0x7FF, false, {});
    // Without data the line ends right after the closing bracket, with no trailing space.
    EXPECT_EQ(DecodedFrameText(0, empty, decoded), "0.000000 7FF (unknown)");
}

}  // namespace
}  // namespace tv
