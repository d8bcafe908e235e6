/*
 * Turns a CAN frame's data bytes into physical values and writes those values as text. Add puts
 * each message definition into messages_ and its position into one of three maps; Find tries these
 * maps, and Decode uses the definition found to cut out, sign-extend, classify and scale each
 * signal. The text functions then work from the decoded signal alone. Decoded results point into
 * messages_ and its value tables, so they must not be used after a later Add, which may move or
 * replace the definitions.
 */
#include "canmon/SignalDatabase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

// The source address fills the low byte and the group number sits above it: 0xFEF1 from address
// 0x21 gives 0xFEF121.
std::uint64_t PgnKey(std::uint32_t pgn, std::uint8_t source)
{
    return static_cast<std::uint64_t>(pgn) << 8 | source;
}

std::uint64_t LowBits(int length)
{
    // Shifting a 64-bit number by 64 is undefined, so the full width has its own case; length 4
    // gives 0xF.
    return length >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
}

// The bits of a signal, or nullopt when the frame ends before its last bit.
std::optional<std::uint64_t> RawBits(const SignalDefinition& s, std::span<const std::uint8_t> data)
{
    if (s.length < 1 || s.length > 64 || s.startBit < 0)
        return std::nullopt;
    // A short frame is padded with zeros to eight bytes and anything past the eighth is ignored;
    // the checks below use the real size, so padding is never taken for signal bits.
    std::uint8_t bytes[8] = {};
    if (!data.empty())  // an empty span may have no storage at all, which memcpy must not get
        std::memcpy(bytes, data.data(), std::min<std::size_t>(data.size(), 8));
    if (s.order == ByteOrder::Intel) {
        // Start bit 12 with length 8 ends at bit 19, in byte 2, so the frame needs at least three
        // bytes.
        const int last = s.startBit + s.length - 1;
        if (last / 8 >= static_cast<int>(std::min<std::size_t>(data.size(), 8)))
            return std::nullopt;
        // Byte 7 goes in first and byte 0 ends up lowest, which makes bit n of the database's
        // numbering bit n of this number.
        std::uint64_t little = 0;
        for (int i = 7; i >= 0; --i)
            little = little << 8 | bytes[i];
        return (little >> s.startBit) & LowBits(s.length);
    }
    // Motorola: the start bit is the most significant one; count bits from byte 0's top bit.
    const int msb = (s.startBit / 8) * 8 + (7 - s.startBit % 8);
    // Start bit 7 with length 16 gives msb 0 and lsb 15, which is in byte 1; the shift below is
    // then 63 - 15 = 48 and leaves bytes 0 and 1.
    const int lsb = msb + s.length - 1;
    if (lsb / 8 >= static_cast<int>(std::min<std::size_t>(data.size(), 8)))
        return std::nullopt;
    std::uint64_t big = 0;
    for (int i = 0; i < 8; ++i)
        big = big << 8 | bytes[i];
    return (big >> (63 - lsb)) & LowBits(s.length);
}

std::int64_t SignExtended(std::uint64_t raw, int length)
{
    if (length >= 64)
        return static_cast<std::int64_t>(raw);
    // Flipping the sign bit and subtracting it extends the sign: for 8 bits, 0xFF becomes 0x7F -
    // 0x80 = -1, while 0x7F becomes 0xFF - 0x80 = 127. This needs the bits above the length to be
    // zero, as RawBits leaves them.
    const std::uint64_t sign = std::uint64_t{1} << (length - 1);
    return static_cast<std::int64_t>((raw ^ sign) - sign);
}

// J1939's reserved encodings of an unsigned parameter: all ones is "not available"; for a
// parameter of a byte or more 0xFF / 0xFE in its top byte, for a shorter one all ones but the last.
SignalState J1939State(std::uint64_t raw, int length)
{
    // A single bit has no code to spare: its 1 would be "all ones", yet it is an ordinary value.
    if (length < 2)
        return SignalState::Value;
    if (length < 8) {
        const std::uint64_t ones = LowBits(length);
        if (raw == ones)
            return SignalState::NotAvailable;
        if (raw == ones - 1)
            return SignalState::Error;
        return SignalState::Value;
    }
    // For 16 bits, 0xFF00 to 0xFFFF are not available and 0xFE00 to 0xFEFF are errors; the lower
    // bits do not matter.
    const std::uint64_t top = (raw >> (length - 8)) & 0xFF;
    if (top == 0xFF)
        return SignalState::NotAvailable;
    if (top == 0xFE)
        return SignalState::Error;
    return SignalState::Value;
}

const std::string* NameOfValue(const SignalDefinition& s, std::int64_t raw)
{
    // The binary search relies on the order Add established. If a raw value is listed twice, the
    // first entry is found.
    const auto it = std::lower_bound(
        s.valueNames.begin(), s.valueNames.end(), raw,
        [](const SignalValueName& v, std::int64_t r) { return v.raw < r; });
    return it != s.valueNames.end() && it->raw == raw ? &it->text : nullptr;
}

// Decimals that show every step of the signal (0.125 -> 3, 0.4 -> 1, 1 -> 0), but no more than
// a reader can use: a step of 1/256 km/h shows as 0.004, not 0.00390625.
int DecimalsOf(const SignalDefinition& s)
{
    const double step = std::abs(s.factor);
    // A step of 0.00005 has -log10 of about 4.3 and so gets 5 decimals; three are allowed even for
    // coarser steps, and for a factor of zero.
    const int readable =
        step > 0 && step < 1 ? std::max(3, static_cast<int>(std::ceil(-std::log10(step)))) : 3;
    // Takes the fewest decimals at which factor and offset both come out whole, so factor 1 with
    // offset 0.5 needs one. The tolerance absorbs binary rounding of decimal fractions.
    for (int d = 0; d < readable; ++d) {
        const double scale = std::pow(10.0, d);
        const double f = s.factor * scale, o = s.offset * scale;
        if (std::abs(f - std::round(f)) < 1e-6 && std::abs(o - std::round(o)) < 1e-6)
            return d;
    }
    return std::min(readable, 9);
}

}  // namespace

std::uint32_t ParameterGroupNumber(std::uint32_t identifier29)
{
    // 0x18FEF121 gives 0xFEF1, kept whole because 0xFE is at least 240; 0x18EAFF21 gives 0xEAFF,
    // whose low byte is a destination address, so it becomes 0xEA00.
    std::uint32_t pgn = (identifier29 >> 8) & 0x3FFFF;
    if (((pgn >> 8) & 0xFF) < 240)
        pgn &= 0x3FF00;
    return pgn;
}

void SignalDatabase::Add(std::vector<MessageDefinition> messages)
{
    for (MessageDefinition& m : messages) {
        for (SignalDefinition& s : m.signals)
            std::stable_sort(s.valueNames.begin(), s.valueNames.end(),
                             [](const auto& a, const auto& b) { return a.raw < b.raw; });
        std::size_t* slot = nullptr;
        if (!m.extended) {
            const auto it = standard_.find(m.id);
            slot = it == standard_.end() ? nullptr : &it->second;
        } else if (m.sourceAddressNamed) {
            // Priority is not part of the key: 0x18FEF121 and 0x0CFEF121 name the same message
            // here.
            const auto it = byPgnAndSource_.find(PgnKey(ParameterGroupNumber(m.id), SourceAddress(m.id)));
            slot = it == byPgnAndSource_.end() ? nullptr : &it->second;
        } else {
            const auto it = byPgn_.find(ParameterGroupNumber(m.id));
            slot = it == byPgn_.end() ? nullptr : &it->second;
        }
        // The replacement takes over the old position, so the map entry stays right and no other
        // index shifts. Duplicates within one call also end with the later one.
        if (slot) {
            messages_[*slot] = std::move(m);
            continue;
        }
        // Taken before push_back, so it is the position the new message will get. The maps hold
        // positions because growth of the vector would invalidate pointers.
        const std::size_t index = messages_.size();
        if (!m.extended)
            standard_.emplace(m.id, index);
        else if (m.sourceAddressNamed)
            byPgnAndSource_.emplace(PgnKey(ParameterGroupNumber(m.id), SourceAddress(m.id)), index);
        else
            byPgn_.emplace(ParameterGroupNumber(m.id), index);
        messages_.push_back(std::move(m));
    }
}

const MessageDefinition* SignalDatabase::Find(std::uint32_t id, bool extended) const
{
    if (!extended) {
        const auto it = standard_.find(id);
        return it == standard_.end() ? nullptr : &messages_[it->second];
    }
    const std::uint32_t pgn = ParameterGroupNumber(id);
    if (!byPgnAndSource_.empty()) {
        const auto it = byPgnAndSource_.find(PgnKey(pgn, SourceAddress(id)));
        if (it != byPgnAndSource_.end())
            return &messages_[it->second];
    }
    const auto it = byPgn_.find(pgn);
    return it == byPgn_.end() ? nullptr : &messages_[it->second];
}

bool SignalDatabase::Decode(std::uint32_t id, bool extended, std::span<const std::uint8_t> data,
                            DecodedMessage& out) const
{
    out.message = Find(id, extended);
    out.signals.clear();
    if (!out.message)
        return false;
    const MessageDefinition& m = *out.message;
    // The multiplexor is read in a pass of its own because it may stand after the signals it
    // selects. Only the first one counts; if the frame is too short for it, the selector stays
    // empty and every multiplexed signal is Absent.
    std::optional<std::int64_t> selector;
    for (const SignalDefinition& s : m.signals) {
        if (s.multiplex != SignalDefinition::Multiplex::Multiplexor)
            continue;
        if (const auto bits = RawBits(s, data))
            selector = s.isSigned ? SignExtended(*bits, s.length) : static_cast<std::int64_t>(*bits);
        break;
    }
    out.signals.resize(m.signals.size());
    for (std::size_t i = 0; i < m.signals.size(); ++i) {
        const SignalDefinition& s = m.signals[i];
        DecodedSignal& d = out.signals[i];
        d = DecodedSignal{};
        // Set before the early exits below, so an Absent entry still tells which signal it stands
        // for.
        d.signal = &s;
        if (s.multiplex == SignalDefinition::Multiplex::Multiplexed &&
            (!selector || *selector != s.multiplexValue))
            continue;
        const auto bits = RawBits(s, data);
        if (!bits)
            continue;
        d.raw = *bits;
        const std::int64_t number =
            s.isSigned ? SignExtended(*bits, s.length) : static_cast<std::int64_t>(*bits);
        d.valueName = NameOfValue(s, number);
        // The reserved codes apply only to unsigned signals of 29-bit messages: 0xFF in an 11-bit
        // message is plain 255, and in a signed byte it is -1.
        d.state = m.extended && !s.isSigned ? J1939State(*bits, s.length) : SignalState::Value;
        // An unsigned signal is scaled from the bits themselves, since a 64-bit one with its top
        // bit set would be negative in `number`. Raw 10000 with factor 0.125 and offset 0 gives
        // 1250.
        d.value = (s.isSigned ? static_cast<double>(number) : static_cast<double>(*bits)) * s.factor +
                  s.offset;
    }
    return true;
}

namespace {

// SignalNumberText's digits, added to `out`.
void AppendSignalNumber(std::string& out, const DecodedSignal& signal)
{
    char text[64];
    // Beyond any real signal, yet a database may scale to it: the shortest form, exponent and all.
    const bool huge = !(std::abs(signal.value) < 1e15);
    const auto result = huge ? std::to_chars(text, text + sizeof text, signal.value)
                             : std::to_chars(text, text + sizeof text, signal.value,
                                             std::chars_format::fixed, DecimalsOf(*signal.signal));
    std::string_view number(text, static_cast<std::size_t>(result.ptr - text));
    // Only zeros after a point may go: "1250.500" becomes "1250.5" and "3.000" becomes "3", but
    // "1250" keeps its zero.
    if (!huge && number.find('.') != std::string_view::npos) {
        while (number.back() == '0')
            number.remove_suffix(1);
        if (number.back() == '.')
            number.remove_suffix(1);
    }
    // A small negative value can round to "-0.000", which the trimming leaves as "-0".
    if (number == "-0")
        number = "0";
    out += number;
}

}  // namespace

std::string SignalNumberText(const DecodedSignal& signal)
{
    std::string number;
    if (signal.state == SignalState::Value && signal.signal)
        AppendSignalNumber(number, signal);
    return number;
}

std::string SignalValueText(const DecodedSignal& signal)
{
    std::string text;
    AppendSignalValueText(text, signal);
    return text;
}

void AppendSignalValueText(std::string& out, const DecodedSignal& signal)
{
    // The state is examined before the value table, so a reserved code reads the same even when
    // the table has its own text for it.
    switch (signal.state) {
    case SignalState::NotAvailable:
        out += "not available";
        return;
    case SignalState::Error:
        out += "error";
        return;
    case SignalState::Absent:
        return;
    case SignalState::Value:
        break;
    }
    // A named value stands alone, without number or unit.
    if (signal.valueName) {
        out += *signal.valueName;
        return;
    }
    if (!signal.signal)
        return;
    AppendSignalNumber(out, signal);
    if (!signal.signal->unit.empty()) {
        out += ' ';
        out += signal.signal->unit;
    }
}

}  // namespace tv
