/*
 * Feeds text in the DBC format to ReadDbc and checks what comes back: messages with their signals,
 * notes on what was left out, or one error with its line. Malformed text fails the whole file and
 * returns no messages. A statement of no use for decoding, a signal that cannot be decoded or a
 * message that repeats another is left out with a note, and the rest is kept. Expected notes and
 * errors carry line numbers, so adding a line to a test text shifts them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "canmon/Dbc.h"

namespace tv {
namespace {

// Returns a pointer into result, which must therefore outlive it, or nullptr if no message has the
// name.
const MessageDefinition* MessageNamed(const DbcResult& result, std::string_view name)
{
    for (const MessageDefinition& m : result.messages)
        if (m.name == name)
            return &m;
    return nullptr;
}

const SignalDefinition* SignalNamed(const MessageDefinition& message, std::string_view name)
{
    for (const SignalDefinition& s : message.signals)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::vector<std::string> NoteTexts(const std::vector<DbcNote>& notes)
{
    std::vector<std::string> texts;
    for (const DbcNote& n : notes)
        texts.push_back(std::to_string(n.line) + "|" + n.text);
    return texts;
}

// A file of the shape the usual editors write, every part the reader takes in it once.
constexpr const char* Vehicle = "\xEF\xBB\xBF"  // a byte order mark, as some editors write one
                                R"(VERSION "1.0"

NS_ :
	NS_DESC_
	CM_
	BA_DEF_
	BA_
	VAL_
	SIG_VALTYPE_

BS_:

BU_: Engine Dash

BO_ 2364540158 EEC1: 8 Engine
 SG_ EngineTorqueMode : 0|4@1+ (1,0) [0|15] "" Dash
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Dash,Gauge

BO_ 1025 Dashboard: 4 Dash
 SG_ Temperature : 7|12@0- (0.5,-40) [-1064|983.5] "degC" Engine
 SG_ Page M : 16|8@1+ (1,0) [0|0] "" Engine
 SG_ Fuel m1 : 24|8@1+ (0.4,0) [0|100] "%" Engine
 SG_ Odometer m2 : 24|8@1+ (10,0) [0|2550] "km" Engine

BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX
 SG_ Spare : 0|8@1+ (1,0) [0|0] "" Vector__XXX

BO_TX_BU_ 1025 : Dash,Engine;
CM_ "Database of a test vehicle";
CM_ BU_ Engine "The engine controller";
CM_ BO_ 2364540158 "Electronic Engine Controller 1,
sent by the \"engine\"; see \\ below";
CM_ SG_ 2364540158 EngineSpeed "Actual engine speed";
CM_ SG_ 3221225472 Spare "Belongs to no message";
BA_DEF_ BO_ "GenMsgCycleTime" INT 0 65535;
BA_DEF_DEF_ "GenMsgCycleTime" 0;
BA_ "BusType" "CAN";
BA_ "GenMsgCycleTime" BO_ 2364540158 20;
BA_ "GenMsgCycleTime" BO_ 1025 100;
VAL_ 2364540158 EngineTorqueMode 1 "Accelerator pedal" 0 "Low idle" 15 "not available" ;
VAL_ 3221225472 Spare 0 "none" ;
EV_ Ignition: 0 [0|1] "" 0 1 DUMMY_NODE_VECTOR0 Vector__XXX;
SIG_VALTYPE_ 1025 Page : 0;
)";

TEST(ReadDbc, ReadsMessagesSignalsValueTablesCommentsAndRepetition)
{
    const DbcResult result = ReadDbc(Vehicle);
    ASSERT_TRUE(result.ok) << result.error.text;
    ASSERT_EQ(result.messages.size(), 2u);  // the pseudo message of independent signals is none

    const MessageDefinition& eec1 = result.messages[0];
    EXPECT_EQ(eec1.name, "EEC1");
    // 2364540158 is 0x8CF004FE. Bit 31 only marks a 29-bit identifier and is taken off, which
    // leaves 0x0CF004FE.
    EXPECT_EQ(eec1.id, 0x0CF004FEu);
    EXPECT_TRUE(eec1.extended);
    EXPECT_EQ(eec1.length, 8);
    EXPECT_EQ(eec1.cycleTimeMs, 20);
    // No other message in this text has group F004, so the source address is not needed to tell it
    // apart.
    EXPECT_FALSE(eec1.sourceAddressNamed);
    // A quoted comment may run over several lines and keeps its line break, while the backslash in
    // front of a quote or of another backslash is dropped.
    EXPECT_EQ(eec1.comment,
              "Electronic Engine Controller 1,\nsent by the \"engine\"; see \\ below");
    ASSERT_EQ(eec1.signals.size(), 2u);
    // In 24|16@1+ the parts are start bit, length, byte order (1 is Intel) and sign (+ is
    // unsigned). The limits are taken as written: 8031.875 is raw 64255 times 0.125, less than 16
    // bits could hold.
    const SignalDefinition& speed = eec1.signals[1];
    EXPECT_EQ(speed.name, "EngineSpeed");
    EXPECT_EQ(speed.startBit, 24);
    EXPECT_EQ(speed.length, 16);
    EXPECT_EQ(speed.order, ByteOrder::Intel);
    EXPECT_FALSE(speed.isSigned);
    EXPECT_EQ(speed.factor, 0.125);
    EXPECT_EQ(speed.offset, 0);
    EXPECT_EQ(speed.minimum, 0);
    EXPECT_EQ(speed.maximum, 8031.875);
    EXPECT_EQ(speed.unit, "rpm");
    EXPECT_EQ(speed.comment, "Actual engine speed");
    EXPECT_EQ(speed.multiplex, SignalDefinition::Multiplex::None);
    const SignalDefinition& mode = eec1.signals[0];
    ASSERT_EQ(mode.valueNames.size(), 3u);
    EXPECT_EQ(mode.valueNames[0].raw, 0);  // sorted by raw value
    EXPECT_EQ(mode.valueNames[0].text, "Low idle");
    EXPECT_EQ(mode.valueNames[2].raw, 15);

    const MessageDefinition& dash = result.messages[1];
    EXPECT_EQ(dash.id, 1025u);
    EXPECT_FALSE(dash.extended);
    EXPECT_EQ(dash.length, 4);
    EXPECT_EQ(dash.cycleTimeMs, 100);
    // 7|12@0- is Motorola order, where the start bit is the most significant one: here the top bit
    // of byte 0, from which the signal runs on into byte 1. Signed 12 bits begin at -2048, and
    // -2048 times 0.5 less 40 is the minimum of -1064.
    const SignalDefinition* temperature = SignalNamed(dash, "Temperature");
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->order, ByteOrder::Motorola);
    EXPECT_TRUE(temperature->isSigned);
    EXPECT_EQ(temperature->startBit, 7);
    EXPECT_EQ(temperature->length, 12);
    EXPECT_EQ(temperature->offset, -40);
    EXPECT_EQ(temperature->minimum, -1064);
    EXPECT_EQ(temperature->unit, "degC");
    // M marks the selector, and m2 a signal that is present only while the selector reads 2.
    EXPECT_EQ(SignalNamed(dash, "Page")->multiplex, SignalDefinition::Multiplex::Multiplexor);
    EXPECT_EQ(SignalNamed(dash, "Odometer")->multiplex, SignalDefinition::Multiplex::Multiplexed);
    EXPECT_EQ(SignalNamed(dash, "Odometer")->multiplexValue, 2);
    // Page has no VAL_ line. Its SIG_VALTYPE_ of 0 means an integer, so the signal is kept.
    EXPECT_EQ(SignalNamed(dash, "Page")->valueNames.size(), 0u);

    EXPECT_EQ(NoteTexts(result.skipped),
              (std::vector<std::string>{
                  "28|line 28: BO_TX_BU_ is not used for decoding; skipped",
                  "42|line 42: EV_ is not used for decoding; skipped",
              }));
}

struct MalformedCase {
    const char* name;
    const char* text;
    int line;
    const char* error;
};

class ReadDbcMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ReadDbcMalformed, FailsWithTheLineAndWhatIsWrong)
{
    const DbcResult result = ReadDbc(GetParam().text);
    EXPECT_FALSE(result.ok);
    // All or nothing: where a sound EEC1 precedes the faulty line, it must not be returned either.
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(result.error.line, GetParam().line);
    EXPECT_EQ(result.error.text, GetParam().error);
}

#define DBC_HEAD "VERSION \"\"\n\nBU_: A\n\n"
#define DBC_EEC1 \
    "BO_ 2364540158 EEC1: 8 A\n SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] \"rpm\" A\n"

// The range cases lie just past their limits: 2048 is 0x800, one above the largest 11-bit
// identifier; 2684354560 is 0xA0000000, where bit 29 is left over once bit 31 is taken as the
// mark; length 65 is one over 64. A VAL_, CM_ or BA_ line that names an unknown message or signal
// fails the file, whereas a statement not used for decoding is merely noted. GoogleTest builds
// test names from the first field, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadDbcMalformed,
    ::testing::Values(
        MalformedCase{"SignalBeforeAnyMessage", DBC_HEAD " SG_ A : 0|8@1+ (1,0) [0|0] \"\" A\n", 5,
                      "line 5: SG_ before any BO_ message"},
        MalformedCase{"MessageWithoutColon", DBC_HEAD "BO_ 100 Name 8 A\n", 5,
                      "line 5: BO_ needs identifier name: length sender"},
        MalformedCase{"MessageIdentifierNotANumber", DBC_HEAD "BO_ 0x100 Name: 8 A\n", 5,
                      "line 5: BO_ needs identifier name: length sender"},
        MalformedCase{"StandardIdentifierBeyond11Bits", DBC_HEAD "BO_ 2048 Name: 8 A\n", 5,
                      "line 5: BO_ identifier 2048 is neither an 11-bit identifier nor a 29-bit "
                      "one with bit 31 set"},
        MalformedCase{"ExtendedIdentifierBeyond29Bits", DBC_HEAD "BO_ 2684354560 Name: 8 A\n", 5,
                      "line 5: BO_ identifier 2684354560 is neither an 11-bit identifier nor a "
                      "29-bit one with bit 31 set"},
        MalformedCase{"MessageLengthTooLarge", DBC_HEAD "BO_ 100 Name: 65 A\n", 5,
                      "line 5: BO_ Name has length 65; 0 to 64 bytes are possible"},
        MalformedCase{"MessageTwice", DBC_HEAD DBC_EEC1 "BO_ 2364540158 Again: 8 A\n", 7,
                      "line 7: BO_ 2364540158 is defined twice"},
        MalformedCase{"SignalWithoutPosition", DBC_HEAD DBC_EEC1 " SG_ B : (1,0) [0|0] \"\" A\n", 7,
                      "line 7: SG_ B needs start|length@order sign, like 24|16@1+"},
        MalformedCase{"SignalByteOrderTwo",
                      DBC_HEAD DBC_EEC1 " SG_ B : 0|8@2+ (1,0) [0|0] \"\" A\n", 7,
                      "line 7: SG_ B needs start|length@order sign, like 24|16@1+"},
        MalformedCase{"SignalFactorWithDecimalComma",
                      DBC_HEAD DBC_EEC1 " SG_ B : 0|8@1+ (0,5;0) [0|0] \"\" A\n", 7,
                      "line 7: SG_ B needs (factor,offset)"},
        MalformedCase{"SignalWithoutRange", DBC_HEAD DBC_EEC1 " SG_ B : 0|8@1+ (1,0) \"\" A\n", 7,
                      "line 7: SG_ B needs [minimum|maximum]"},
        MalformedCase{"SignalWithoutUnit", DBC_HEAD DBC_EEC1 " SG_ B : 0|8@1+ (1,0) [0|0] A\n", 7,
                      "line 7: SG_ B needs its unit in quotes"},
        MalformedCase{"SignalMultiplexWord",
                      DBC_HEAD DBC_EEC1 " SG_ B x1 : 0|8@1+ (1,0) [0|0] \"\" A\n", 7,
                      "line 7: SG_ B needs M or m<number> before the colon, not x1"},
        MalformedCase{"SignalTwice",
                      DBC_HEAD DBC_EEC1 " SG_ EngineSpeed : 0|8@1+ (1,0) [0|0] \"\" A\n", 7,
                      "line 7: SG_ EngineSpeed is defined twice in message EEC1"},
        MalformedCase{"ValueTableOfUnknownMessage",
                      DBC_HEAD DBC_EEC1 "\nVAL_ 100 EngineSpeed 0 \"x\" ;\n", 8,
                      "line 8: VAL_ names message 100, which the file does not define"},
        MalformedCase{"ValueTableOfUnknownSignal",
                      DBC_HEAD DBC_EEC1 "\nVAL_ 2364540158 Speed 0 \"x\" ;\n", 8,
                      "line 8: VAL_ names signal Speed, which message EEC1 does not have"},
        MalformedCase{"ValueTableWithoutSemicolon",
                      DBC_HEAD DBC_EEC1 "\nVAL_ 2364540158 EngineSpeed 0 \"x\" 1\n", 8,
                      "line 8: VAL_ needs identifier signal and value \"text\" pairs ending in ;"},
        MalformedCase{"ValueTableTextNotQuoted",
                      DBC_HEAD DBC_EEC1 "\nVAL_ 2364540158 EngineSpeed 0 x ;\n", 8,
                      "line 8: VAL_ needs identifier signal and value \"text\" pairs ending in ;"},
        MalformedCase{"CommentOfUnknownMessage", DBC_HEAD DBC_EEC1 "\nCM_ BO_ 100 \"x\";\n", 8,
                      "line 8: CM_ BO_ names message 100, which the file does not define"},
        MalformedCase{"CommentOfUnknownSignal",
                      DBC_HEAD DBC_EEC1 "\nCM_ SG_ 2364540158 Rpm \"x\";\n", 8,
                      "line 8: CM_ SG_ names signal Rpm, which message EEC1 does not have"},
        MalformedCase{"CommentWithoutSemicolon", DBC_HEAD DBC_EEC1 "\nCM_ \"x\"\nCM_ \"y\";\n", 8,
                      "line 8: CM_ needs a quoted comment ending in ;"},
        // the line where the quote opens, not where the file ends
        MalformedCase{"CommentNotClosed",
                      DBC_HEAD DBC_EEC1
                      "\nCM_ SG_ 2364540158 EngineSpeed \"x;\n\nBO_ 1 B: 8 A\n",
                      8,
                      "line 8: a quoted text is not closed"},
        MalformedCase{"CycleTimeNotANumber",
                      DBC_HEAD DBC_EEC1 "\nBA_ \"GenMsgCycleTime\" BO_ 2364540158 fast;\n", 8,
                      "line 8: BA_ \"GenMsgCycleTime\" needs BO_ identifier milliseconds;"},
        MalformedCase{"CycleTimeOfUnknownMessage",
                      DBC_HEAD DBC_EEC1 "\nBA_ \"GenMsgCycleTime\" BO_ 7 10;\n", 8,
                      "line 8: BA_ names message 7, which the file does not define"},
        MalformedCase{"AttributeNameNotQuoted",
                      DBC_HEAD DBC_EEC1 "\nBA_ GenMsgCycleTime BO_ 7 10;\n", 8,
                      "line 8: BA_ needs a quoted attribute name"},
        MalformedCase{"NoKeyword", DBC_HEAD DBC_EEC1 "\n(1,0)\n", 8,
                      "line 8: a keyword was expected, not \"(\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadDbc, SkipsTheListOfNewSymbolsHoweverItIsIndented)
{
    // The symbols listed under NS_ are keywords themselves, and a bare CM_ read as a statement
    // would be an error for lack of a quoted comment. The texts cover indented symbols, symbols at
    // the start of a line with mixed line ends, and symbols on the NS_ line itself.
    for (const char* symbols : {"NS_ :\n\tNS_DESC_\n\tCM_\n\tBA_DEF_\n\n",
                                "NS_ :\nNS_DESC_\nCM_\r\nBA_DEF_  \n\n",
                                "NS_ : NS_DESC_ CM_\n    BA_DEF_\n"}) {
        const DbcResult result = ReadDbc(std::string(symbols) + "BS_:\nBU_: A\n" DBC_EEC1);
        ASSERT_TRUE(result.ok) << symbols << result.error.text;
        EXPECT_TRUE(result.skipped.empty()) << symbols;
        ASSERT_EQ(result.messages.size(), 1u) << symbols;
        // Shows that skipping ended with the list and swallowed nothing of the message after it.
        EXPECT_EQ(result.messages[0].signals.size(), 1u) << symbols;
    }
}

TEST(ReadDbc, RefusesAFileLargerThanTheBound)
{
    // Zero pages from the system, never touched unless the reader reads them.
    const std::unique_ptr<char, decltype(&std::free)> huge(
        static_cast<char*>(std::calloc(MaxDbcBytes + 1, 1)), &std::free);
    ASSERT_NE(huge, nullptr);
    const DbcResult result = ReadDbc(std::string_view(huge.get(), MaxDbcBytes + 1));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.line, 0);
    EXPECT_EQ(result.error.text,
              "the file is larger than 16 MB, the most a signal database may have");
}

TEST(ReadDbc, RefusesMoreMessagesThanTheBound)
{
    std::string text;
    for (std::size_t i = 0; i <= MaxDbcMessages; ++i)
        text += "BO_ " + std::to_string(0x80000000u + i) + " M: 8 A\n";
    const DbcResult result = ReadDbc(text);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.text, "line 20001: the file has more than 20000 messages");
    // Cutting off the last message leaves exactly the bound, which is still allowed.
    text.erase(text.rfind("BO_"));
    EXPECT_TRUE(ReadDbc(text).ok);
}

TEST(ReadDbc, LeavesOutSignalsItCannotDecodeAndSaysWhy)
{
    const DbcResult result = ReadDbc(DBC_HEAD R"(BO_ 2566848766 Mux: 8 A
 SG_ Selector M : 0|8@1+ (1,0) [0|0] "" A
 SG_ Group m1 : 8|8@1+ (1,0) [0|0] "" A
 SG_ Nested m3M : 16|8@1+ (1,0) [0|0] "" A
 SG_ Plain : 24|8@1+ (1,0) [0|0] "" A
 SG_ InGroup m7 : 32|8@1+ (1,0) [0|0] "" A

BO_ 2566849022 Short: 4 A
 SG_ Fits : 16|16@1+ (1,0) [0|0] "" A
 SG_ IntelBeyond : 24|9@1+ (1,0) [0|0] "" A
 SG_ MotorolaBeyond : 24|2@0+ (1,0) [0|0] "" A
 SG_ MotorolaFits : 23|8@0+ (1,0) [0|0] "" A
 SG_ Empty : 0|0@1+ (1,0) [0|0] "" A
 SG_ Wide : 0|65@1+ (1,0) [0|0] "" A
 SG_ Real : 0|32@1- (1,0) [0|0] "" A

BO_ 100 Ranges: 8 A
 SG_ S M : 0|4@1+ (1,0) [0|0] "" A
 SG_ V m1 : 8|8@1+ (1,0) [0|0] "" A
 SG_ W m2 : 16|8@1+ (1,0) [0|0] "" A

BO_ 101 TwoSelectors: 8 A
 SG_ S M : 0|4@1+ (1,0) [0|0] "" A
 SG_ T M : 4|4@1+ (1,0) [0|0] "" A
 SG_ V m1 : 8|8@1+ (1,0) [0|0] "" A

VAL_ 100 V 1 "one" ;
SIG_VALTYPE_ 2566849022 Real : 1;
SG_MUL_VAL_ 100 V S 1-1, 3-5;
)");
    ASSERT_TRUE(result.ok) << result.error.text;
    // Lists the signals kept, in file order. The message must exist, as the pointer is used
    // unchecked.
    const auto names = [&](std::string_view message) {
        std::vector<std::string> kept;
        for (const SignalDefinition& s : MessageNamed(result, message)->signals)
            kept.push_back(s.name);
        return kept;
    };
    // m3M makes Nested a selector and a selected signal at once. That rules out the multiplexed
    // signals of the whole message, Group before it as well as InGroup after it, while Selector
    // and Plain depend on no selector and stay.
    EXPECT_EQ(names("Mux"), (std::vector<std::string>{"Selector", "Plain"}));
    // The message has 32 bits. Fits ends at 16 + 16 = 32, but IntelBeyond would need 24 + 9 = 33.
    // MotorolaBeyond starts at the lowest bit of byte 3, so its second bit would lie in byte 4,
    // while MotorolaFits runs from bit 23 down to bit 16.
    EXPECT_EQ(names("Short"), (std::vector<std::string>{"Fits", "MotorolaFits"}));
    // V goes because SG_MUL_VAL_ gives it ranges, and W goes with it. The VAL_ line for V is no
    // error, since the file does define that signal.
    EXPECT_EQ(names("Ranges"), (std::vector<std::string>{"S"}));
    // With two selectors nothing says which of them m1 refers to, so V is left out and both
    // selectors stay.
    EXPECT_EQ(names("TwoSelectors"), (std::vector<std::string>{"S", "T"}));
    // A message's own notes have neither line number nor message name; the list for the whole file
    // below adds them.
    EXPECT_EQ(MessageNamed(result, "Mux")->skippedNotes,
              (std::vector<std::string>{
                  "signal Group left out: its message uses extended multiplexing",
                  "signal Nested left out: it is multiplexed and a multiplexor at once (extended "
                  "multiplexing)",
                  "signal InGroup left out: its message uses extended multiplexing",
              }));
    EXPECT_EQ(NoteTexts(result.skipped),
              (std::vector<std::string>{
                  "7|line 7: signal Group of message Mux left out: its message uses extended "
                  "multiplexing",
                  "8|line 8: signal Nested of message Mux left out: it is multiplexed and a "
                  "multiplexor at once (extended multiplexing)",
                  "10|line 10: signal InGroup of message Mux left out: its message uses extended "
                  "multiplexing",
                  "14|line 14: signal IntelBeyond of message Short left out: it reaches beyond "
                  "the message's 4 bytes",
                  "15|line 15: signal MotorolaBeyond of message Short left out: it reaches beyond "
                  "the message's 4 bytes",
                  "17|line 17: signal Empty of message Short left out: its length 0 is not 1 to "
                  "64 bits",
                  "18|line 18: signal Wide of message Short left out: its length 65 is not 1 to "
                  "64 bits",
                  "19|line 19: signal Real of message Short left out: it holds a floating-point "
                  "number",
                  "23|line 23: signal V of message Ranges left out: SG_MUL_VAL_ gives its "
                  "multiplexor values (extended multiplexing)",
                  "24|line 24: signal W of message Ranges left out: its message uses extended "
                  "multiplexing",
                  "29|line 29: signal V of message TwoSelectors left out: its message uses "
                  "extended multiplexing",
              }));
}

TEST(ReadDbc, NamesSourceAddressesOnlyWhereAParameterGroupComesTwice)
{
    // In hexadecimal the EEC1 pair is 8CF00400 and 8CF00410, one group from the addresses 00 and
    // 10. CCVS is 98FEF100 and CCVS_Again 8CFEF100, priority 6 against 3. The requests are
    // 98EA00FE and 98EAFFFE: with a second byte below F0, the third is a destination.
    const DbcResult result = ReadDbc(DBC_HEAD R"(BO_ 2364539904 EEC1_Engine: 8 A
BO_ 2364539920 EEC1_Retarder: 8 A
BO_ 2566844672 CCVS: 8 A
BO_ 2365518080 CCVS_Again: 8 A
BO_ 2565472510 Request: 8 A
BO_ 2565537790 Request_AnyDestination: 8 A
BO_ 256 Standard: 8 A
)");
    ASSERT_TRUE(result.ok) << result.error.text;
    std::vector<std::pair<std::string, bool>> named;
    for (const MessageDefinition& m : result.messages)
        named.emplace_back(m.name, m.sourceAddressNamed);
    // CCVS_Again has CCVS's group and address at another priority; the requests differ only in
    // their destination, which is no part of a PDU1 message's group. What is left out does not
    // make its twin name its address.
    EXPECT_EQ(named, (std::vector<std::pair<std::string, bool>>{
                         {"EEC1_Engine", true},
                         {"EEC1_Retarder", true},
                         {"CCVS", false},
                         {"Request", false},
                         {"Standard", false},
                     }));
    EXPECT_EQ(NoteTexts(result.skipped),
              (std::vector<std::string>{
                  "8|line 8: message CCVS_Again left out: an earlier message has the same "
                  "parameter group and source address",
                  "10|line 10: message Request_AnyDestination left out: an earlier message has "
                  "the same parameter group and source address",
              }));
}

TEST(ReadDbc, ReadsTheBuiltInFmsDatabaseWithoutLeavingAnythingOut)
{
    const DbcResult result = ReadDbc(BuiltInFmsDbc());
    ASSERT_TRUE(result.ok) << result.error.text;
    // front() is evaluated only when the check fails, and then there is at least one note.
    EXPECT_TRUE(result.skipped.empty()) << NoteTexts(result.skipped).front();
    // Without this the loop below would pass on an empty database.
    ASSERT_FALSE(result.messages.empty());
    for (const MessageDefinition& m : result.messages) {
        EXPECT_TRUE(m.extended) << m.name;
        // ReadDbc itself accepts messages without a cycle time or signals, as the tests above
        // show; the built-in database is held to more.
        EXPECT_GT(m.cycleTimeMs, 0) << m.name;
        EXPECT_FALSE(m.signals.empty()) << m.name;
        EXPECT_TRUE(m.skippedNotes.empty()) << m.name;
    }
    EXPECT_NE(MessageNamed(result, "EEC1"), nullptr);
}

}  // namespace
}  // namespace tv
