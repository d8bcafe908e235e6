/*
 * Checks the path from a message definition to the text a user reads. Definitions are added to a
 * SignalDatabase, a received identifier is matched to one of them, the frame's bits are taken out
 * and scaled, and the result is written as text. Decoded signals point back to definitions held by
 * the database, so it has to outlive any result whose text is still wanted. Much of the expected
 * behaviour differs between 29-bit messages, which follow the J1939 rules, and 11-bit ones, which
 * are matched by their whole identifier.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canmon/Dbc.h"
#include "canmon/SignalDatabase.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

// The iterators cannot become byte values, so the braces select the vector's range constructor and
// each char is converted to an unsigned byte, FF to 255 and not to -1.
std::vector<std::uint8_t> Data(std::string_view hex)
{
    const std::string bytes = testing::Bytes(hex);
    return {bytes.begin(), bytes.end()};
}

// Bits are numbered byte * 8 + bit, with bit 0 the lowest of its byte. The start bit is the
// signal's lowest bit in Intel order and its highest in Motorola order. With the default factor
// and offset the value equals the raw number.
SignalDefinition Signal(const char* name, int startBit, int length, ByteOrder order, bool isSigned,
                        double factor = 1, double offset = 0, const char* unit = "")
{
    SignalDefinition s;
    s.name = name;
    s.startBit = startBit;
    s.length = length;
    s.order = order;
    s.isSigned = isSigned;
    s.factor = factor;
    s.offset = offset;
    s.unit = unit;
    return s;
}

// With sourceAddressNamed set, the last byte of a 29-bit id limits the message to that sender;
// otherwise that byte plays no part in finding it.
MessageDefinition Message(const char* name, std::uint32_t id, bool extended,
                          std::vector<SignalDefinition> signals, bool sourceAddressNamed = false)
{
    MessageDefinition m;
    m.name = name;
    m.id = id;
    m.extended = extended;
    m.signals = std::move(signals);
    m.sourceAddressNamed = sourceAddressNamed;
    return m;
}

// One signal of one message, decoded from one frame.
DecodedSignal DecodeOne(const SignalDefinition& signal, bool extended,
                        std::span<const std::uint8_t> data)
{
    SignalDatabase db;
    // The id follows the frame type, because only a 29-bit message gives the highest raw values of
    // a signal a special meaning.
    const std::uint32_t id = extended ? 0x18FEF100 : 0x123;
    db.Add({Message("M", id, extended, {signal})});
    DecodedMessage decoded;
    EXPECT_TRUE(db.Decode(id, extended, data, decoded));
    EXPECT_EQ(decoded.signals.size(), 1u);
    // Unlike an index in brackets, at() throws when the decoding gave no signal, so the test fails
    // cleanly after the expectations above.
    DecodedSignal result = decoded.signals.at(0);
    result.signal = nullptr;  // the database is gone
    return result;
}

struct DecodeCase {
    const char* name;
    SignalDefinition signal;
    bool extended;
    const char* data;
    SignalState state;
    // The bits as they stand in the frame, before sign and scaling: -200 in 16 bits is FF38 here.
    // It is 0 when the signal is absent.
    std::uint64_t raw;
    double value;
};

class DecodeSignalTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSignalTest, TakesTheBitsAndScalesThem)
{
    const DecodeCase& c = GetParam();
    const DecodedSignal d = DecodeOne(c.signal, c.extended, Data(c.data));
    EXPECT_EQ(d.state, c.state);
    EXPECT_EQ(d.raw, c.raw);
    // The value is compared only in this state; for an absent signal the state and the raw 0 are
    // what counts.
    if (c.state == SignalState::Value) {
        EXPECT_DOUBLE_EQ(d.value, c.value);
    }
}

constexpr auto Intel = ByteOrder::Intel;
constexpr auto Motorola = ByteOrder::Motorola;

// A signal is decoded only if the frame holds all its bits. Start 24 with 16 bits needs bytes 3
// and 4, so four bytes are too few although the first half is there; the Motorola signal from bit
// 13 needs byte 2 in the same way. The 64-bit rows use the full width of the raw number, whose
// value as a double is rounded. In the signed 12-bit row, ED4 is 3796, and 3796 - 4096 = -300,
// times 0.5 gives -150.
INSTANTIATE_TEST_SUITE_P(
    Frames, DecodeSignalTest,
    ::testing::Values(
        // bytes 4-5 (counted from 1) little-endian, 0.125 rpm/bit: 0x2714 = 10004
        DecodeCase{"EngineSpeed", Signal("s", 24, 16, Intel, false, 0.125), true,
                   "FF FF FF 14 27 FF FF FF", SignalState::Value, 0x2714, 1250.5},
        // coolant temperature, 1 degC/bit, -40 offset
        DecodeCase{"Temperature", Signal("s", 0, 8, Intel, false, 1, -40), true, "7D",
                   SignalState::Value, 0x7D, 85},
        // 8 bits from the middle of bytes 0 and 1: 0x0BA0 >> 4
        DecodeCase{"IntelAcrossBytes", Signal("s", 4, 8, Intel, false), false, "A0 0B",
                   SignalState::Value, 0xBA, 186},
        // 0xFF38 = -200; signed parameters have no reserved encodings, even in 29-bit messages
        DecodeCase{"IntelSigned16WithOffset", Signal("s", 8, 16, Intel, true, 0.1, -10), true,
                   "00 38 FF 00 00 00 00 00", SignalState::Value, 0xFF38, -30},
        // MSB at byte 0 bit 7; 0xED4 = -300 in 12 bits; byte 1's low nibble is not the signal's
        DecodeCase{"MotorolaSigned12", Signal("s", 7, 12, Motorola, true, 0.5), true,
                   "ED 4F 00 00 00 00 00 00", SignalState::Value, 0xED4, -150},
        // MSB at byte 1 bit 5: byte 1 bits 5..0 then byte 2 bits 7..4: 101101 1001
        DecodeCase{"MotorolaFromTheMiddle", Signal("s", 13, 10, Motorola, false), false,
                   "00 2D 9F 00", SignalState::Value, 0x2D9, 729},
        DecodeCase{"Intel64", Signal("s", 0, 64, Intel, false), false, "01 02 03 04 05 06 07 08",
                   SignalState::Value, 0x0807060504030201, 578437695752307201.0},
        DecodeCase{"Motorola64", Signal("s", 7, 64, Motorola, false), false,
                   "01 02 03 04 05 06 07 08", SignalState::Value, 0x0102030405060708,
                   72623859790382856.0},
        DecodeCase{"LastBit", Signal("s", 63, 1, Intel, false), true, "00 00 00 00 00 00 00 80",
                   SignalState::Value, 1, 1},
        // the frame ends before the signal does
        DecodeCase{"IntelFrameTooShort", Signal("s", 24, 16, Intel, false, 0.125), true,
                   "FF FF FF 14", SignalState::Absent, 0, 0},
        DecodeCase{"MotorolaFrameTooShort", Signal("s", 13, 10, Motorola, false), false, "00 2D",
                   SignalState::Absent, 0, 0},
        DecodeCase{"EmptyFrame", Signal("s", 0, 1, Intel, false), false, "",
                   SignalState::Absent, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same outcome as for the empty 11-bit frame in the table, here in a 29-bit message: missing
// data reads as absent, not as the J1939 "not available".
TEST(SignalDatabase, AFrameWithoutDataHoldsNoSignal)
{
    const DecodedSignal d = DecodeOne(Signal("s", 0, 8, Intel, false), true, {});
    EXPECT_EQ(d.state, SignalState::Absent);
}

struct ReservedCase {
    int length;
    std::uint64_t raw;
    SignalState state;  // in a 29-bit message; in an 11-bit one always Value
};

// For 2, 4 and 8 bits, the highest raw value means not available and the one below it an error.
// For 16 and 32 bits the top byte alone decides: FF is not available and FE an error, whatever the
// lower bytes hold.
TEST(SignalDatabase, KnowsTheReservedEncodingsOfJ1939Parameters)
{
    const ReservedCase cases[] = {
        {2, 0b11, SignalState::NotAvailable},
        {2, 0b10, SignalState::Error},
        {2, 0b01, SignalState::Value},
        {4, 0xF, SignalState::NotAvailable},
        {4, 0xE, SignalState::Error},
        {4, 0xD, SignalState::Value},
        {8, 0xFF, SignalState::NotAvailable},
        {8, 0xFE, SignalState::Error},
        {8, 0xFD, SignalState::Value},
        {16, 0xFFFF, SignalState::NotAvailable},
        {16, 0xFF00, SignalState::NotAvailable},
        {16, 0xFEFF, SignalState::Error},
        {16, 0xFE00, SignalState::Error},
        {16, 0xFDFF, SignalState::Value},
        {32, 0xFFFFFFFF, SignalState::NotAvailable},
        {32, 0xFF000000, SignalState::NotAvailable},
        {32, 0xFEFFFFFF, SignalState::Error},
        {32, 0xFE000000, SignalState::Error},
        {32, 0xFAFFFFFF, SignalState::Value},
    };
    for (const ReservedCase& c : cases) {
        // The signal sits at bit 8; the bits around it are ones, which must not leak in.
        std::vector<std::uint8_t> data(8, 0xFF);
        // Shifting a 64-bit number by 64 is undefined in C++, so that length needs its own mask.
        const std::uint64_t mask = c.length == 64 ? ~0ull : (1ull << c.length) - 1;
        // Starting from all ones, this clears the bits that are 0 in the raw value. For 2 bits and
        // raw 10, only bit 0 is cleared: byte 1 becomes FE, and bits 8 and 9 read back as 10.
        for (int bit = 0; bit < c.length; ++bit)
            if (((c.raw & mask) >> bit & 1) == 0)
                data[1 + bit / 8] &= static_cast<std::uint8_t>(~(1u << (bit % 8)));
        const SignalDefinition s = Signal("s", 8, c.length, Intel, false);
        const DecodedSignal j1939 = DecodeOne(s, true, data);
        EXPECT_EQ(j1939.state, c.state) << c.length << " bits, raw " << std::hex << c.raw;
        // The raw number is still delivered when the state says that it is no measurement.
        EXPECT_EQ(j1939.raw, c.raw);
        // The same bytes in an 11-bit message are an ordinary number, since the reserved encodings
        // do not apply there.
        const DecodedSignal standard = DecodeOne(s, false, data);
        EXPECT_EQ(standard.state, SignalState::Value)
            << c.length << " bits, raw " << std::hex << c.raw;
        EXPECT_DOUBLE_EQ(standard.value, static_cast<double>(c.raw));
    }
}

// The group number is the identifier without its low byte, the sender, and without the three
// priority bits at the top. If the second-highest byte is below F0, the byte after it is a
// destination and counts as 0: 18EA21F9 gives EA00, while 18FEF1FE keeps its F1.
TEST(SignalDatabase, ComputesParameterGroupNumbers)
{
    EXPECT_EQ(ParameterGroupNumber(0x0CF00400), 0xF004u);   // PDU2: the group-specific byte stays
    EXPECT_EQ(ParameterGroupNumber(0x18FEF1FE), 0xFEF1u);
    EXPECT_EQ(ParameterGroupNumber(0x18EA21F9), 0xEA00u);   // PDU1: the destination goes
    EXPECT_EQ(ParameterGroupNumber(0x18EFFF00), 0xEF00u);
    EXPECT_EQ(ParameterGroupNumber(0x19FEF100), 0x1FEF1u);  // the data page is part of it
    EXPECT_EQ(ParameterGroupNumber(0x1BEA00FE), 0x3EA00u);  // and the extended data page
    EXPECT_EQ(SourceAddress(0x18FEF117), 0x17);
}

TEST(SignalDatabase, FindsMessagesByGroupWhateverThePriorityAndAddress)
{
    SignalDatabase db;
    // The two CCVS messages share the group FEF1. Only the second names its sender, 00, so it
    // takes the frames from 00 and leaves those from other addresses to the first.
    db.Add({
        Message("EEC1", 0x0CF00400, true, {}),
        Message("Request", 0x18EA00FE, true, {}),
        Message("CCVS_Any", 0x18FEF1FE, true, {}),
        Message("CCVS_Engine", 0x18FEF100, true, {}, true),
        Message("Standard", 0x0F0, false, {}),
    });
    const struct {
        std::uint32_t id;
        bool extended;
        const char* message;  // "" for none
    } frames[] = {
        {0x0CF00400, true, "EEC1"},
        {0x18F00417, true, "EEC1"},         // another priority, another sender
        {0x0CF00500, true, ""},
        {0x18EA21F9, true, "Request"},      // PDU1 to another destination, from another sender
        {0x0CEAFF00, true, "Request"},
        {0x18EB00FE, true, ""},
        {0x18FEF100, true, "CCVS_Engine"},  // the message naming the sender wins
        {0x0CFEF100, true, "CCVS_Engine"},
        {0x18FEF117, true, "CCVS_Any"},
        {0x19FEF100, true, ""},             // another data page
        {0x0F0, false, "Standard"},
        {0x0F0, true, ""},
        {0x400, false, ""},
    };
    for (const auto& f : frames) {
        // Find returns null for an unknown identifier. The frame type is part of the match: 0F0 is
        // found as an 11-bit identifier but not as a 29-bit one.
        const MessageDefinition* found = db.Find(f.id, f.extended);
        EXPECT_EQ(found ? found->name : "", f.message) << std::hex << f.id << " " << f.extended;
    }
    DecodedMessage out;
    // Leftovers from an earlier frame are put in first, to show that a failed Decode clears them
    // instead of leaving old signals to be shown.
    out.signals.resize(3);
    EXPECT_FALSE(db.Decode(0x400, false, Data("00"), out));
    EXPECT_EQ(out.message, nullptr);
    EXPECT_TRUE(out.signals.empty());
}

TEST(SignalDatabase, ALaterDatabaseReplacesAMessageOfTheSameKey)
{
    SignalDatabase db;
    db.Add({Message("Old", 0x0CF00400, true, {}), Message("OldStandard", 0x100, false, {})});
    // 18F004FE differs from 0CF00400 in priority and sender, but both belong to group F004 and
    // neither names its sender, so they have the same key. The 11-bit message is replaced because
    // its identifier is equal.
    db.Add({Message("New", 0x18F004FE, true, {}), Message("NewStandard", 0x100, false, {})});
    EXPECT_EQ(db.Size(), 2u);
    EXPECT_EQ(db.Find(0x0CF00400, true)->name, "New");
    EXPECT_EQ(db.Find(0x100, false)->name, "NewStandard");
}

// Fuel and Distance share byte 1, and the selector in byte 0 tells which of them is present. FA is
// 250, so page 1 shows 250 * 0.4 = 100 % and page 2 shows 250 * 5 = 1250 m.
TEST(SignalDatabase, DecodesMultiplexedSignalsOnlyForTheirSelector)
{
    SignalDefinition selector = Signal("Page", 0, 8, Intel, false);
    selector.multiplex = SignalDefinition::Multiplex::Multiplexor;
    SignalDefinition fuel = Signal("Fuel", 8, 8, Intel, false, 0.4, 0, "%");
    fuel.multiplex = SignalDefinition::Multiplex::Multiplexed;
    fuel.multiplexValue = 1;
    SignalDefinition distance = Signal("Distance", 8, 16, Intel, false, 5, 0, "m");
    distance.multiplex = SignalDefinition::Multiplex::Multiplexed;
    distance.multiplexValue = 2;
    const SignalDefinition plain = Signal("Plain", 24, 8, Intel, false);
    SignalDatabase db;
    db.Add({Message("Paged", 0x200, false, {selector, fuel, distance, plain})});

    // Signals keep their places in the result even when absent, so an index always means the same
    // definition. The dash marks absence, whose own text is empty.
    const auto texts = [&](std::string_view hex) {
        DecodedMessage out;
        EXPECT_TRUE(db.Decode(0x200, false, Data(hex), out));
        std::vector<std::string> shown;
        for (const DecodedSignal& d : out.signals)
            shown.push_back(d.state == SignalState::Absent ? "-" : SignalValueText(d));
        return shown;
    };
    EXPECT_EQ(texts("01 FA 00 07"), (std::vector<std::string>{"1", "100 %", "-", "7"}));
    EXPECT_EQ(texts("02 FA 00 07"), (std::vector<std::string>{"2", "-", "1250 m", "7"}));
    // No signal belongs to selector 3: both multiplexed signals are absent, while the selector and
    // the plain signal are still decoded.
    EXPECT_EQ(texts("03 FA 00 07"), (std::vector<std::string>{"3", "-", "-", "7"}));
    // Without data the selector itself cannot be read, so nothing that depends on it is present
    // either.
    EXPECT_EQ(texts(""), (std::vector<std::string>{"-", "-", "-", "-"}));
}

// SignalNumberText gives the number without its unit, and nothing when there is no value. Rounding
// hides the errors of binary fractions: 3 * 0.1 - 0.3 leaves about 5.6e-17, which has to read 0. A
// step of 1/256 turns 2045 into 7.98828125, shown as 7.988, while a step of 0.0001 keeps its
// fourth decimal, as in 1.2345.
TEST(SignalDatabase, WritesValuesAsAUserReadsThem)
{
    const struct {
        SignalDefinition signal;
        const char* data;
        const char* text;
        const char* number;
    } cases[] = {
        {Signal("s", 0, 16, Intel, false, 0.125, 0, "rpm"), "14 27", "1250.5 rpm", "1250.5"},
        {Signal("s", 0, 16, Intel, false, 0.125, 0, "rpm"), "10 27", "1250 rpm", "1250"},
        {Signal("s", 0, 8, Intel, false, 0.4, 0, "%"), "FA", "100 %", "100"},
        {Signal("s", 0, 8, Intel, false, 0.4, 0, "%"), "01", "0.4 %", "0.4"},
        {Signal("s", 0, 8, Intel, false, 0.05), "03", "0.15", "0.15"},
        {Signal("s", 0, 16, Intel, false, 0.03125, -273, "degC"), "28 23", "8.25 degC", "8.25"},
        {Signal("s", 0, 8, Intel, false, 1, -40, "degC"), "28", "0 degC", "0"},
        {Signal("s", 0, 8, Intel, false, 0.1, -0.3), "03", "0", "0"},
        {Signal("s", 0, 16, Intel, true, 0.1, -10), "38 FF", "-30", "-30"},
        {Signal("s", 0, 16, Intel, false, 0.125, 0, "rpm"), "FF FF", "not available", ""},
        {Signal("s", 0, 16, Intel, false, 0.125, 0, "rpm"), "00 FE", "error", ""},
        {Signal("s", 0, 16, Intel, false, 0.125, 0, "rpm"), "00", "", ""},
        // Steps finer than a reader uses are shown to a thousandth, or to their first digit.
        {Signal("s", 0, 16, Intel, false, 1.0 / 256, 0, "km/h"), "FD 07", "7.988 km/h", "7.988"},
        {Signal("s", 0, 32, Intel, false, 0.0001), "39 30 00 00", "1.2345", "1.2345"},
        {Signal("s", 0, 8, Intel, true, 1e300), "01", "1e+300", "1e+300"},
    };
    for (const auto& c : cases) {
        SignalDatabase db;
        // A 29-bit message, so that FF FF and 00 FE, read as FFFF and FE00, fall into the reserved
        // ranges.
        db.Add({Message("M", 0x18FEF100, true, {c.signal})});
        DecodedMessage out;
        // Stops the test on failure, because the lines below read the first signal without
        // checking that there is one.
        ASSERT_TRUE(db.Decode(0x18FEF100, true, Data(c.data), out));
        EXPECT_EQ(SignalValueText(out.signals[0]), c.text) << c.data;
        EXPECT_EQ(SignalNumberText(out.signals[0]), c.number) << c.data;
    }
}

TEST(SignalDatabase, ShowsTheValueTablesText)
{
    SignalDefinition mode = Signal("Mode", 0, 2, Intel, false);
    mode.valueNames = {{2, "Error"}, {0, "Off"}, {1, "On"}};  // not in order
    SignalDefinition gear = Signal("Gear", 8, 8, Intel, true, 1, 0, "");
    // The table is searched by signed number: the byte FF in this signed signal is -1 and finds
    // "Reverse". Being signed, it is not taken as "not available".
    gear.valueNames = {{-1, "Reverse"}, {0, "Neutral"}};
    SignalDatabase db;
    db.Add({Message("M", 0x18FEF100, true, {mode, gear})});
    const auto texts = [&](std::string_view hex) {
        DecodedMessage out;
        EXPECT_TRUE(db.Decode(0x18FEF100, true, Data(hex), out));
        return std::vector<std::string>{SignalValueText(out.signals[0]),
                                        SignalValueText(out.signals[1])};
    };
    // FD ends in the bits 01, so Mode is 1, "On"; the six bits above belong to no signal.
    EXPECT_EQ(texts("FD FF"), (std::vector<std::string>{"On", "Reverse"}));
    EXPECT_EQ(texts("FC 00"), (std::vector<std::string>{"Off", "Neutral"}));
    // In a 29-bit message the two bits 11 mean not available. Gear 5 has no name in its table and
    // falls back to the number.
    EXPECT_EQ(texts("FF 05"), (std::vector<std::string>{"not available", "5"}));
}

TEST(SignalDatabase, DecodesWhatTheReaderRead)
{
    // In a DBC file, bit 31 of the message number marks a 29-bit identifier: 2364540158 is
    // 8CF004FE, that is 0CF004FE with the mark. Message 1025 lacks it and stays an 11-bit
    // identifier.
    const DbcResult read = ReadDbc(R"(BO_ 2364540158 EEC1: 8 Engine
 SG_ TorqueMode : 0|4@1+ (1,0) [0|15] "" Dash
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Dash
BO_ 1025 Dash: 2 Dash
 SG_ Temperature : 7|12@0- (0.5,-40) [0|0] "degC" Engine
VAL_ 2364540158 TorqueMode 1 "Accelerator pedal" ;
)");
    ASSERT_TRUE(read.ok) << read.error.text;
    SignalDatabase db;
    db.Add(read.messages);
    DecodedMessage out;
    // The frame has another priority and sender than the file's message, but the same group, F004.
    // The low four bits of F1 are 1, which has a name in the value table.
    ASSERT_TRUE(db.Decode(0x18F00417, true, Data("F1 FF FF 14 27 FF FF FF"), out));
    EXPECT_EQ(out.message->name, "EEC1");
    EXPECT_EQ(SignalValueText(out.signals[0]), "Accelerator pedal");
    EXPECT_EQ(SignalValueText(out.signals[1]), "1250.5 rpm");
    // The result object is used again, and its first signal is now Temperature: ED4 is -300 in 12
    // signed bits, and -300 * 0.5 - 40 = -190.
    ASSERT_TRUE(db.Decode(1025, false, Data("ED 4F"), out));
    EXPECT_EQ(SignalValueText(out.signals[0]), "-190 degC");
}

}  // namespace
}  // namespace tv
