/*
 * Reads the text of a DBC signal database into message and signal definitions for decoding.
 * Statements are taken one at a time from a lexer with one token of lookahead, and each is handled
 * by a method chosen by its keyword. Signals that cannot be decoded are first kept with a reason
 * beside them, because later statements may still name them; the final pass removes them and notes
 * why. A malformed statement throws and voids the whole result, while an unused one is skipped.
 * Messages must be defined before the statements that refer to them.
 */
#include "canmon/Dbc.h"

#include "canmon/DbcLexer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tv {

namespace {

using namespace dbc;

// The identifier of the pseudo message that holds signals belonging to no message.
constexpr std::uint32_t IndependentSignalsId = 0xC0000000u;
// The file marks a 29-bit identifier by setting bit 31. For example, 2566844672 is 0x98FEF100,
// which without the flag is the identifier 0x18FEF100.
constexpr std::uint32_t ExtendedFlag = 0x80000000u;
// The decoder reads classic CAN frames.
constexpr int MaxFrameBytes = 8;

std::string LineText(int line, std::string_view text)
{
    return "line " + std::to_string(line) + ": " + std::string(text);
}

// ---- The reader ---------------------------------------------------------------------------

// Thrown by the statements' readers; ReadDbc turns it into the result's error.
struct Malformed {
    int line;
    std::string text;
};

// Runs parallel to a message's signals: entry i here belongs to signal i there. The first reason
// set in leftOut stays; later statements do not overwrite it.
struct PendingSignal {
    int line = 0;
    std::string leftOut;  // why the signal cannot be decoded; empty when it can
};

struct PendingMessage {
    int line = 0;
    std::uint32_t fileId = 0;  // as the file writes it, with bit 31
    bool extendedMultiplexing = false;
    std::vector<PendingSignal> signals;  // beside the definition's signals
};

// Serves one text only: Read moves its result out, and the final pass moves the messages out of
// their vector, so a second Read on the same object has nothing valid to work on.
class DbcReader {
public:
    explicit DbcReader(std::string_view text) : lex_(text) {}

    DbcResult Read()
    {
        try {
            while (lex_.Peek().kind != Token::Kind::End)
                Statement();
            Finish();
            result_.ok = true;
        } catch (const Malformed& m) {
            // Notes gathered before the error are dropped as well, so a failed read carries just
            // the error.
            result_ = DbcResult{};
            result_.error = DbcNote{m.line, LineText(m.line, m.text)};
        }
        return std::move(result_);
    }

private:
    void Statement()
    {
        const Token keyword = lex_.Next();
        // Set once per statement, so that errors and notes point to the line of the keyword even
        // when the statement runs over several lines.
        line_ = keyword.line;
        if (keyword.kind == Token::Kind::OpenString)
            throw Malformed{keyword.line, "a quoted text is not closed"};
        if (keyword.kind != Token::Kind::Word)
            throw Malformed{keyword.line,
                            "a keyword was expected, not \"" + std::string(keyword.text) + "\""};
        const std::string_view k = keyword.text;
        if (k == "VERSION" || k == "BS_" || k == "BU_")
            SkipRestOfLine(keyword.endLine);
        else if (k == "NS_")
            SkipNewSymbols(keyword.line);
        else if (k == "BO_")
            Message();
        else if (k == "SG_")
            Signal();
        else if (k == "VAL_")
            ValueTable();
        else if (k == "CM_")
            Comment();
        else if (k == "BA_")
            Attribute();
        else if (k == "BA_DEF_" || k == "BA_DEF_DEF_")
            SkipStatement();
        else if (k == "SG_MUL_VAL_")
            ExtendedMultiplexing();
        else if (k == "SIG_VALTYPE_")
            ValueType();
        else {
            // An unknown keyword is noted rather than refused, which lets files with additional
            // sections load.
            Note(std::string(k) + " is not used for decoding; skipped");
            SkipStatement();
        }
    }

    // ---- skipping ----

    void SkipRestOfLine(int line)
    {
        // The line moves on to the end line of each token taken, so a quoted text that spans lines
        // carries the skip to the line where it closes.
        while (lex_.Peek().kind != Token::Kind::End && lex_.Peek().line == line)
            line = lex_.Next().endLine;
    }

    // The list of symbols under NS_: its words are indented or alone on their lines; the next
    // statement is neither.
    void SkipNewSymbols(int line)
    {
        SkipRestOfLine(line);
        for (;;) {
            const Token& t = lex_.Peek();
            // "BO_ 100 Name: 8 Node" at column zero has more tokens on its line and ends the list,
            // while an indented "BO_" is taken as one more symbol. The token is only peeked at, so
            // the statement's keyword is left for Statement to read.
            if (t.kind != Token::Kind::Word || (t.atColumnZero && !(t.firstOnLine && t.lastOnLine)))
                return;
            lex_.Next();
        }
    }

    // Up to and with the closing ";", or up to the next line that starts with a keyword.
    void SkipStatement()
    {
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == Token::Kind::End)
                return;
            if (t.kind == Token::Kind::OpenString)
                throw Malformed{t.line, "a quoted text is not closed"};
            // This catches a statement without its semicolon before it swallows the next one. SG_
            // counts even when it is indented, since signals are usually written that way beneath
            // their message.
            if (t.firstOnLine && t.kind == Token::Kind::Word && (t.atColumnZero || t.text == "SG_"))
                return;
            if (lex_.Next().Is(';'))
                return;
        }
    }

    // ---- expecting ----

    [[noreturn]] void Fail(const std::string& what) const
    {
        // An unclosed quote takes precedence over the caller's message, because it is the cause of
        // the mismatch, and it is reported at its own line rather than the statement's.
        if (lex_.Peek().kind == Token::Kind::OpenString)
            throw Malformed{lex_.Peek().line, "a quoted text is not closed"};
        throw Malformed{line_, what};
    }

    void Expect(char punct, const std::string& what)
    {
        // The Expect methods test the token before taking it. On a mismatch it is still the next
        // token, which Fail needs to recognise an unclosed quote.
        if (!lex_.Peek().Is(punct))
            Fail(what);
        lex_.Next();
    }
    std::string_view ExpectWord(const std::string& what)
    {
        if (lex_.Peek().kind != Token::Kind::Word)
            Fail(what);
        return lex_.Next().text;
    }
    std::string ExpectString(const std::string& what)
    {
        if (lex_.Peek().kind != Token::Kind::String)
            Fail(what);
        return Unescaped(lex_.Next().text);
    }
    template <typename Integer>
    Integer ExpectInteger(const std::string& what)
    {
        if (lex_.Peek().kind != Token::Kind::Word)
            Fail(what);
        // A word that does not convert to the requested integer type fails here, so callers only
        // check the range that their own field allows.
        const auto value = IntegerOf<Integer>(lex_.Peek().text);
        if (!value)
            Fail(what);
        lex_.Next();
        return *value;
    }
    double ExpectReal(const std::string& what)
    {
        if (lex_.Peek().kind != Token::Kind::Word)
            Fail(what);
        const auto value = RealOf(lex_.Peek().text);
        if (!value)
            Fail(what);
        lex_.Next();
        return *value;
    }

    void Note(const std::string& text)
    {
        result_.skipped.push_back(DbcNote{line_, LineText(line_, text)});
    }

    // ---- messages and signals ----

    void Message()
    {
        const std::string form = "BO_ needs identifier name: length sender";
        const auto fileId = ExpectInteger<std::uint32_t>(form);
        const std::string name(ExpectWord(form));
        Expect(':', form);
        const int length = ExpectInteger<int>(form);
        // The sender is optional and is not stored. It is taken only from the statement's own
        // line; otherwise a missing sender would make the next line's keyword disappear.
        int endLine = line_;
        if (lex_.Peek().kind == Token::Kind::Word && lex_.Peek().line == line_)
            endLine = lex_.Next().endLine;
        SkipRestOfLine(endLine);

        // Cleared before anything is added, because growing messages_ can move its elements and
        // leave the old pointer dangling.
        current_ = nullptr;
        // With current_ left null, the signals that follow are still parsed but not stored.
        if (fileId == IndependentSignalsId) {
            inIndependentSignals_ = true;
            return;
        }
        inIndependentSignals_ = false;
        const bool extended = (fileId & ExtendedFlag) != 0;
        const std::uint32_t id = fileId & ~ExtendedFlag;
        // 2048 without bit 31 fails, as it is above 0x7FF; the same number with bit 31 set passes
        // as a 29-bit identifier.
        if (id > (extended ? 0x1FFFFFFFu : 0x7FFu))
            Fail("BO_ identifier " + std::to_string(fileId) +
                 " is neither an 11-bit identifier nor a 29-bit one with bit 31 set");
        if (length < 0 || length > 64)
            Fail("BO_ " + name + " has length " + std::to_string(length) +
                 "; 0 to 64 bytes are possible");
        if (++messageCount_ > MaxDbcMessages)
            Fail("the file has more than " + std::to_string(MaxDbcMessages) + " messages");
        // The index is recorded before the push, so it equals the position the message is about to
        // take. The key keeps bit 31, so an 11-bit and a 29-bit message with equal numbers are not
        // duplicates.
        if (!messageIndex_.emplace(fileId, messages_.size()).second)
            Fail("BO_ " + std::to_string(fileId) + " is defined twice");

        MessageDefinition m;
        m.name = name;
        m.id = id;
        m.extended = extended;
        m.length = length;
        messages_.push_back(std::move(m));
        // Pushed together with the message so that one index serves both vectors.
        pending_.push_back(PendingMessage{line_, fileId, false, {}});
        current_ = &messages_.back();
    }

    void Signal()
    {
        if (!current_ && !inIndependentSignals_)
            Fail("SG_ before any BO_ message");
        std::string form =
            "SG_ needs name : start|length@order sign (factor,offset) [minimum|maximum] \"unit\"";
        SignalDefinition s;
        s.name = ExpectWord(form);
        form = "SG_ " + s.name + " needs ";
        bool extendedMultiplexing = false;
        // The multiplexing mark is optional: a word before the colon must be one, and without a
        // word the signal keeps its default.
        if (lex_.Peek().kind == Token::Kind::Word) {
            const std::string_view mux = lex_.Next().text;
            if (mux == "M") {
                s.multiplex = SignalDefinition::Multiplex::Multiplexor;
            } else if (mux.size() >= 2 && mux[0] == 'm') {
                std::string_view value = mux.substr(1);
                // For "m3M" the leading m is cut off first, then the trailing M, which leaves "3"
                // as the selector and marks the signal as extended multiplexing.
                if (value.back() == 'M') {
                    extendedMultiplexing = true;
                    value.remove_suffix(1);
                }
                const auto selector = IntegerOf<std::int64_t>(value);
                if (!selector || *selector < 0)
                    Fail(form + "M or m<number> before the colon, not " + std::string(mux));
                s.multiplex = SignalDefinition::Multiplex::Multiplexed;
                s.multiplexValue = *selector;
            } else {
                Fail(form + "M or m<number> before the colon, not " + std::string(mux));
            }
        }
        Expect(':', form + "a colon after its name");
        const std::string position = form + "start|length@order sign, like 24|16@1+";
        s.startBit = ExpectInteger<int>(position);
        Expect('|', position);
        s.length = ExpectInteger<int>(position);
        Expect('@', position);
        // Byte order and sign arrive as one word: "1+" is Intel and unsigned, "0-" is Motorola and
        // signed.
        const std::string_view orderSign = ExpectWord(position);
        if (orderSign.size() != 2 || (orderSign[0] != '0' && orderSign[0] != '1') ||
            (orderSign[1] != '+' && orderSign[1] != '-'))
            Fail(position);
        s.order = orderSign[0] == '1' ? ByteOrder::Intel : ByteOrder::Motorola;
        s.isSigned = orderSign[1] == '-';
        const std::string scaling = form + "(factor,offset)";
        Expect('(', scaling);
        s.factor = ExpectReal(scaling);
        Expect(',', scaling);
        s.offset = ExpectReal(scaling);
        Expect(')', scaling);
        const std::string range = form + "[minimum|maximum]";
        Expect('[', range);
        s.minimum = ExpectReal(range);
        Expect('|', range);
        s.maximum = ExpectReal(range);
        Expect(']', range);
        if (lex_.Peek().kind != Token::Kind::String)
            Fail(form + "its unit in quotes");
        const Token unit = lex_.Next();
        s.unit = Unescaped(unit.text);
        SkipRestOfLine(unit.endLine);  // the receiving nodes

        // Leaving only after the full parse means that a syntax error in an independent signal
        // still fails the file.
        if (!current_)
            return;  // a signal of no message
        if (++signalCount_ > MaxDbcSignals)
            Fail("the file has more than " + std::to_string(MaxDbcSignals) + " signals");
        PendingMessage& p = pending_.back();
        if (!signalIndex_.emplace(SignalKey(p.fileId, s.name), current_->signals.size()).second)
            Fail("SG_ " + s.name + " is defined twice in message " + current_->name);
        // An undecodable signal is still stored, so that a later VAL_, CM_ or SIG_VALTYPE_ can
        // name it without failing. Length is tested before position, so FitsIn only sees 1 to 64
        // bits.
        PendingSignal pending{line_, {}};
        if (s.length < 1 || s.length > 64)
            pending.leftOut = "its length " + std::to_string(s.length) + " is not 1 to 64 bits";
        else if (!FitsIn(s, std::min(current_->length, MaxFrameBytes)))
            pending.leftOut = "it reaches beyond the message's " +
                              std::to_string(std::min(current_->length, MaxFrameBytes)) + " bytes";
        else if (extendedMultiplexing)
            pending.leftOut = "it is multiplexed and a multiplexor at once (extended multiplexing)";
        // The mark goes on the whole message as well, since one such signal makes the selection of
        // its other multiplexed signals uncertain.
        if (extendedMultiplexing)
            p.extendedMultiplexing = true;
        // Both pushes belong together: a reason is found by the position of its signal.
        current_->signals.push_back(std::move(s));
        p.signals.push_back(std::move(pending));
    }

    // Tells whether all bits of the signal lie in the first `bytes` bytes. With zero bytes no
    // start bit is accepted. Intel signals count upwards from the start, so 24|16 ends at bit 40
    // and fits in 8 bytes.
    static bool FitsIn(const SignalDefinition& s, int bytes)
    {
        const long long bits = 8LL * bytes;
        if (s.startBit < 0 || s.startBit >= bits)
            return false;
        if (s.order == ByteOrder::Intel)
            return s.startBit + static_cast<long long>(s.length) <= bits;
        // Motorola: the start is the most significant bit; the rest follow towards byte 7.
        const long long msb = (s.startBit / 8) * 8 + (7 - s.startBit % 8);
        // Bits are renumbered in transmission order, the top bit of byte 0 being 0. Start 7
        // becomes 0, so 16 bits end at 16 and fit; start 56 becomes 63, so 2 bits end at 65 and do
        // not fit in 64.
        return msb + s.length <= bits;
    }

    // The space keeps keys apart: message 1 with signal "2X" and message 12 with signal "X" would
    // both give "12X" without it.
    static std::string SignalKey(std::uint32_t fileId, std::string_view name)
    {
        std::string key = std::to_string(fileId);
        key += ' ';
        key += name;
        return key;
    }

    // The message a statement names; nullptr for the pseudo message of independent signals.
    std::size_t* MessageNamed(std::uint32_t fileId, std::string_view keyword)
    {
        // Null means that the statement is valid but has no stored target, so callers must test
        // for it and carry on. An identifier not defined so far does not return; it fails the
        // file.
        if (fileId == IndependentSignalsId)
            return nullptr;
        const auto it = messageIndex_.find(fileId);
        if (it == messageIndex_.end())
            Fail(std::string(keyword) + " names message " + std::to_string(fileId) +
                 ", which the file does not define");
        return &it->second;
    }
    SignalDefinition* SignalNamed(std::uint32_t fileId, std::string_view name,
                                  std::string_view keyword)
    {
        const std::size_t* message = MessageNamed(fileId, keyword);
        if (!message)
            return nullptr;
        const auto it = signalIndex_.find(SignalKey(fileId, name));
        if (it == signalIndex_.end())
            Fail(std::string(keyword) + " names signal " + std::string(name) + ", which message " +
                 messages_[*message].name + " does not have");
        return &messages_[*message].signals[it->second];
    }
    PendingSignal& PendingOf(std::uint32_t fileId, std::string_view name)
    {
        // Call only after SignalNamed has returned a signal for the same pair. Otherwise at()
        // throws std::out_of_range, which Read does not catch.
        return pending_[messageIndex_.at(fileId)].signals[signalIndex_.at(SignalKey(fileId, name))];
    }

    // ---- value tables, comments, attributes ----

    void ValueTable()
    {
        const std::string form =
            "VAL_ needs identifier signal and value \"text\" pairs ending in ;";
        // A first word that is no number is the name of an environment variable, which has no
        // signal to attach the texts to.
        if (lex_.Peek().kind == Token::Kind::Word && !IntegerOf<std::uint32_t>(lex_.Peek().text)) {
            Note("VAL_ of an environment variable is not used for decoding; skipped");
            SkipStatement();
            return;
        }
        const auto fileId = ExpectInteger<std::uint32_t>(form);
        const std::string_view name = ExpectWord(form);
        std::vector<SignalValueName> names;
        // The end of the text cannot keep this loop going: it is not a word, so ExpectInteger
        // fails.
        while (!lex_.Peek().Is(';')) {
            const auto raw = ExpectInteger<std::int64_t>(form);
            names.push_back(SignalValueName{raw, ExpectString(form)});
        }
        lex_.Next();
        // Names end up in ascending order of raw value, and equal values keep their file order. A
        // second VAL_ for the same signal replaces the first list.
        if (SignalDefinition* s = SignalNamed(fileId, name, "VAL_")) {
            std::stable_sort(names.begin(), names.end(),
                             [](const auto& a, const auto& b) { return a.raw < b.raw; });
            s->valueNames = std::move(names);
        }
    }

    void Comment()
    {
        const std::string form = "CM_ needs a quoted comment ending in ;";
        // Stays null for a comment on the file, a node, an environment variable or the independent
        // signals; the text is then parsed and dropped.
        std::string* target = nullptr;
        if (lex_.Peek().IsWord("BO_")) {
            lex_.Next();
            const auto fileId = ExpectInteger<std::uint32_t>(form);
            if (const std::size_t* m = MessageNamed(fileId, "CM_ BO_"))
                target = &messages_[*m].comment;
        } else if (lex_.Peek().IsWord("SG_")) {
            lex_.Next();
            const auto fileId = ExpectInteger<std::uint32_t>(form);
            const std::string_view name = ExpectWord(form);
            if (SignalDefinition* s = SignalNamed(fileId, name, "CM_ SG_"))
                target = &s->comment;
        } else if (lex_.Peek().IsWord("BU_") || lex_.Peek().IsWord("EV_")) {
            lex_.Next();  // nodes and environment variables play no part in decoding
            ExpectWord(form);
        }
        // The closing semicolon is checked before the text is stored. A later comment on the same
        // target replaces an earlier one.
        std::string text = ExpectString(form);
        Expect(';', form);
        if (target)
            *target = std::move(text);
    }

    void Attribute()
    {
        const std::string name = ExpectString("BA_ needs a quoted attribute name");
        // Only the cycle time of a message is used. The same attribute on another kind of object,
        // and attributes with other names, are skipped without a note.
        if (name != "GenMsgCycleTime" || !lex_.Peek().IsWord("BO_")) {
            SkipStatement();
            return;
        }
        lex_.Next();
        const std::string form = "BA_ \"GenMsgCycleTime\" needs BO_ identifier milliseconds;";
        const auto fileId = ExpectInteger<std::uint32_t>(form);
        const int ms = ExpectInteger<int>(form);
        if (ms < 0)
            Fail(form);
        Expect(';', form);
        if (const std::size_t* m = MessageNamed(fileId, "BA_"))
            messages_[*m].cycleTimeMs = ms;
    }

    // SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, ... ;
    void ExtendedMultiplexing()
    {
        const std::string form = "SG_MUL_VAL_ needs identifier signal multiplexor ranges;";
        const auto fileId = ExpectInteger<std::uint32_t>(form);
        const std::string_view name = ExpectWord(form);
        // The signal is looked up first, so an unknown name fails the file. The ranges are then
        // skipped unread, even when there is no stored signal, which leaves the lexer at the next
        // statement.
        SignalDefinition* s = SignalNamed(fileId, name, "SG_MUL_VAL_");
        SkipStatement();
        if (!s)
            return;
        // Marking the message makes the final pass leave out its multiplexed signals too, not just
        // the one named here.
        pending_[messageIndex_.at(fileId)].extendedMultiplexing = true;
        PendingSignal& p = PendingOf(fileId, name);
        if (p.leftOut.empty())
            p.leftOut = "SG_MUL_VAL_ gives its multiplexor values (extended multiplexing)";
    }

    // SIG_VALTYPE_ <id> <signal> : <1 float | 2 double> ;
    void ValueType()
    {
        const std::string form = "SIG_VALTYPE_ needs identifier signal : type;";
        const auto fileId = ExpectInteger<std::uint32_t>(form);
        const std::string_view name = ExpectWord(form);
        // The colon is optional, so files written without it are read as well.
        if (lex_.Peek().Is(':'))
            lex_.Next();
        const int type = ExpectInteger<int>(form);
        Expect(';', form);
        // The lookup comes first so that an unknown signal fails even with type 0. Type 0 leaves
        // the signal as an integer; other values mark it as left out.
        if (!SignalNamed(fileId, name, "SIG_VALTYPE_") || type == 0)
            return;
        PendingSignal& p = PendingOf(fileId, name);
        if (p.leftOut.empty())
            p.leftOut = "it holds a floating-point number";
    }

    // ---- the messages as they are decoded ----

    void Finish()
    {
        // Runs after the last statement because removing signals shifts their positions and makes
        // signalIndex_ stale. Signals go before NameSourceAddresses, which moves the finished
        // messages into the result.
        for (std::size_t i = 0; i < messages_.size(); ++i)
            KeepDecodableSignals(messages_[i], pending_[i]);
        NameSourceAddresses();
    }

    void KeepDecodableSignals(MessageDefinition& m, PendingMessage& p)
    {
        const auto multiplexors =
            std::count_if(m.signals.begin(), m.signals.end(), [](const auto& s) {
                return s.multiplex == SignalDefinition::Multiplex::Multiplexor;
            });
        // With several multiplexors no one knows which selects what: every multiplexed signal goes.
        if (p.extendedMultiplexing || multiplexors > 1) {
            for (std::size_t i = 0; i < m.signals.size(); ++i)
                if (m.signals[i].multiplex == SignalDefinition::Multiplex::Multiplexed &&
                    p.signals[i].leftOut.empty())
                    p.signals[i].leftOut = "its message uses extended multiplexing";
        }
        // Rebuilding the list keeps the remaining signals in file order.
        std::vector<SignalDefinition> kept;
        kept.reserve(m.signals.size());
        for (std::size_t i = 0; i < m.signals.size(); ++i) {
            if (p.signals[i].leftOut.empty()) {
                kept.push_back(std::move(m.signals[i]));
                continue;
            }
            const std::string& name = m.signals[i].name;
            const std::string& why = p.signals[i].leftOut;
            // The reason is recorded twice: with the message, for whoever shows that message, and
            // with its line number in the result's list for the whole file.
            m.skippedNotes.push_back("signal " + name + " left out: " + why);
            const int line = p.signals[i].line;
            result_.skipped.push_back(DbcNote{
                line,
                LineText(line, "signal " + name + " of message " + m.name + " left out: " + why)});
        }
        m.signals = std::move(kept);
    }

    void NameSourceAddresses()
    {
        // A frame cannot tell apart two messages of one group and address: the first one stays.
        std::unordered_set<std::uint64_t> taken;
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < messages_.size(); ++i) {
            const MessageDefinition& m = messages_[i];
            // The group is shifted by 8 bits to make room for the address byte: group 0xFEF1 and
            // address 0x00 give 0xFEF100. The priority is not part of the key, so 0x18FEF100 and
            // 0x0CFEF100 collide.
            const std::uint64_t key =
                static_cast<std::uint64_t>(ParameterGroupNumber(m.id)) << 8 | SourceAddress(m.id);
            // Messages with 11-bit identifiers have no parameter group and skip this test; their
            // duplicates were already refused when they were read.
            if (m.extended && !taken.insert(key).second) {
                const int line = pending_[i].line;
                result_.skipped.push_back(DbcNote{
                    line, LineText(line, "message " + m.name +
                                             " left out: an earlier message has the same parameter "
                                             "group and source address")});
                continue;
            }
            kept.push_back(i);
        }
        // Counting needs a pass of its own, because the first message of a group must know about
        // those that come after it. Messages left out above are not counted.
        std::unordered_map<std::uint32_t, int> perPgn;
        for (const std::size_t i : kept)
            if (messages_[i].extended)
                ++perPgn[ParameterGroupNumber(messages_[i].id)];
        for (const std::size_t i : kept) {
            MessageDefinition& m = messages_[i];
            // If group 0xFEF1 is kept for addresses 0x00 and 0x03, its count is 2 and both
            // messages are marked; a message alone in its group is not.
            m.sourceAddressNamed = m.extended && perPgn[ParameterGroupNumber(m.id)] > 1;
            result_.messages.push_back(std::move(m));
        }
    }

    Lexer lex_;
    int line_ = 1;  // the line of the statement being read
    DbcResult result_;
    std::vector<MessageDefinition> messages_;
    std::vector<PendingMessage> pending_;  // beside messages_
    std::unordered_map<std::uint32_t, std::size_t> messageIndex_;  // file identifier -> index
    std::unordered_map<std::string, std::size_t> signalIndex_;     // "id name" -> signal index
    // Points into messages_, so it holds only until the next message is added. Null before the
    // first message and inside the independent signals.
    MessageDefinition* current_ = nullptr;
    bool inIndependentSignals_ = false;
    std::size_t messageCount_ = 0;
    std::size_t signalCount_ = 0;
};

}  // namespace

DbcResult ReadDbc(std::string_view text)
{
    if (text.size() > MaxDbcBytes) {
        DbcResult result;
        result.error = DbcNote{0, "the file is larger than " + std::to_string(MaxDbcBytes >> 20) +
                                      " MB, the most a signal database may have"};
        return result;
    }
    return DbcReader(text).Read();
}

}  // namespace tv
