#pragma once
// Signals of CAN messages: where they sit in a frame's data and what their raw values mean, and the
// decoding of a frame by them. J1939 messages (29-bit) are found by their parameter group number,
// 11-bit messages by their exact identifier.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

enum class ByteOrder { Intel, Motorola };

struct SignalValueName {
    std::int64_t raw = 0;
    std::string text;
};

struct SignalDefinition {
    std::string name;
    // Intel: the least significant bit's position; Motorola: the most significant bit's position,
    // both numbered as a signal database numbers them (bit 0 is byte 0's least significant bit).
    int startBit = 0;
    int length = 1;  // 1..64
    ByteOrder order = ByteOrder::Intel;
    bool isSigned = false;
    double factor = 1;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;  // minimum == maximum: no range given
    std::string unit;
    std::vector<SignalValueName> valueNames;  // a value table, sorted by raw value
    std::string comment;

    enum class Multiplex { None, Multiplexor, Multiplexed };
    Multiplex multiplex = Multiplex::None;
    std::int64_t multiplexValue = 0;  // for Multiplexed: the multiplexor's value it belongs to
};

struct MessageDefinition {
    std::string name;
    // The identifier as the database wrote it, without the extended-frame flag.
    std::uint32_t id = 0;
    bool extended = false;
    int length = 8;
    std::string comment;
    int cycleTimeMs = 0;  // the repetition the database gives; 0 when it gives none
    // A J1939 message whose source address the database names matches only frames from that
    // address; otherwise any source address matches.
    bool sourceAddressNamed = false;
    std::vector<SignalDefinition> signals;
    // Signals the reader could not take (extended multiplexing, a length beyond the frame), each
    // with the reason, so that nothing is silently mis-decoded.
    std::vector<std::string> skippedNotes;
};

// The parameter group number of a 29-bit identifier: priority and source address dropped, and in
// a PDU1 message (PF below 240) the destination address dropped too.
std::uint32_t ParameterGroupNumber(std::uint32_t identifier29);
inline std::uint8_t SourceAddress(std::uint32_t identifier29) { return identifier29 & 0xFF; }

enum class SignalState {
    Value,         // `value` holds the physical value
    NotAvailable,  // J1939 "not available" (all ones, or 0xFF in the top byte)
    Error,         // J1939 "error" (0xFE in the top byte; binary 10, 110, 1110... for short ones)
    Absent,        // the frame is too short to hold the signal, or its multiplexor selects another
};

struct DecodedSignal {
    const SignalDefinition* signal = nullptr;
    SignalState state = SignalState::Absent;
    std::uint64_t raw = 0;   // the bits as they stand in the frame
    double value = 0;        // raw (sign-extended when signed) * factor + offset
    const std::string* valueName = nullptr;  // the value table's text for raw, if it has one
};

struct DecodedMessage {
    const MessageDefinition* message = nullptr;
    std::vector<DecodedSignal> signals;  // in the message's order, Absent ones included
};

class SignalDatabase {
public:
    // Adds the messages of another database. A message with the same key as one already held
    // (identifier for 11-bit; parameter group number and, when named, source address for 29-bit)
    // replaces it: a database loaded later overrides the built-in one.
    void Add(std::vector<MessageDefinition> messages);

    // The message a frame belongs to, or nullptr. For 29-bit frames a message that names the
    // frame's source address wins over one that does not.
    const MessageDefinition* Find(std::uint32_t id, bool extended) const;

    // Decodes `data` by the frame's message; false (and `out` emptied) when no message matches.
    // `out` keeps its storage, so a caller that reuses one object does not allocate per frame.
    bool Decode(std::uint32_t id, bool extended, std::span<const std::uint8_t> data,
                DecodedMessage& out) const;

    const std::vector<MessageDefinition>& Messages() const { return messages_; }
    std::size_t Size() const { return messages_.size(); }

private:
    std::vector<MessageDefinition> messages_;
    std::unordered_map<std::uint32_t, std::size_t> standard_;       // 11-bit id -> index
    std::unordered_map<std::uint32_t, std::size_t> byPgn_;          // PGN -> index (no address)
    std::unordered_map<std::uint64_t, std::size_t> byPgnAndSource_; // PGN << 8 | SA -> index
};

// One decoded signal's value as a user reads it: "1250.5 rpm", "not available", "error", or the
// value table's text ("Active"). Numbers are written with the signal's resolution, without
// trailing zeros, independent of the locale.
std::string SignalValueText(const DecodedSignal& signal);
// The same, added to `out`: a decode of a long recording makes no string of its own per value.
void AppendSignalValueText(std::string& out, const DecodedSignal& signal);
// The number alone, as SignalValueText writes it ("1250.5"); empty when the state is no value.
std::string SignalNumberText(const DecodedSignal& signal);

}  // namespace tv
