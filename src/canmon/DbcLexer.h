/*
 * Splits the text of a signal database into tokens with one token of lookahead, and turns words
 * into numbers. The Lexer scans ahead by one token: its constructor reads the first, Peek shows
 * it, and Next hands it out and scans the following one. Tokens are views into the text given to
 * the Lexer, so that text must outlive them. A string token still holds its escapes, which
 * Unescaped removes in a separate step.
 */
#pragma once
// The words, strings and punctuation of a DBC file, and its numbers, for the reader in Dbc.cpp.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tv::dbc {

// ---- Tokens -------------------------------------------------------------------------------

struct Token {
    enum class Kind { End, Word, String, Punct, OpenString };
    Kind kind = Kind::End;
    std::string_view text;  // a string's text without its quotes, escapes still in it
    int line = 0;           // where it starts
    int endLine = 0;        // where it ends (a string may span lines)
    bool firstOnLine = false;
    bool lastOnLine = false;
    // Stricter than firstOnLine: an indented word is the first on its line but not at column zero.
    bool atColumnZero = false;

    bool Is(char punct) const
    {
        return kind == Kind::Punct && text.size() == 1 && text[0] == punct;
    }
    bool IsWord(std::string_view word) const { return kind == Kind::Word && text == word; }
};

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
inline bool IsPunct(char c) { return std::string_view(":|@()[],;").find(c) != std::string_view::npos; }

// At the end of the text the position no longer moves, so Next can be called again and keeps
// returning End.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text)
    {
        // begin_ moves along with pos_, so that a first word directly after the byte order mark
        // still counts as being at column zero.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF")
            begin_ = pos_ = 3;
        Advance();
    }

    const Token& Peek() const { return next_; }
    Token Next()
    {
        Token t = next_;
        Advance();
        return t;
    }

private:
    void Advance()
    {
        bool lineStarted = pos_ == begin_ || text_[pos_ - 1] == '\n';
        while (pos_ < text_.size() && IsSpace(text_[pos_])) {
            if (text_[pos_] == '\n') {
                ++line_;
                lineStarted = true;
            }
            ++pos_;
        }
        Token t;
        t.line = line_;
        t.firstOnLine = lineStarted;
        t.atColumnZero = pos_ == begin_ || text_[pos_ - 1] == '\n';
        if (pos_ >= text_.size()) {
            t.kind = Token::Kind::End;
        } else if (text_[pos_] == '"') {
            const std::size_t start = ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                // The character after a backslash is stepped over, so an escaped quote does not
                // close the string. The newline test comes after that step and therefore also
                // counts an escaped line break.
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size())
                    ++pos_;
                if (text_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
            // Without a closing quote the token takes the rest of the text; its own kind lets the
            // reader tell this from a proper string.
            t.kind = pos_ < text_.size() ? Token::Kind::String : Token::Kind::OpenString;
            t.text = text_.substr(start, pos_ - start);
            if (pos_ < text_.size())
                ++pos_;
        } else if (IsPunct(text_[pos_])) {
            t.kind = Token::Kind::Punct;
            t.text = text_.substr(pos_++, 1);
        } else {
            const std::size_t start = pos_;
            // Signs and dots stay inside a word: "0|16@1+" becomes the tokens 0, |, 16, @ and 1+.
            while (pos_ < text_.size() && !IsSpace(text_[pos_]) && !IsPunct(text_[pos_]) &&
                   text_[pos_] != '"')
                ++pos_;
            t.kind = Token::Kind::Word;
            t.text = text_.substr(start, pos_ - start);
        }
        t.endLine = line_;
        // Looks past trailing blanks without moving pos_. The end of the text counts as the end of
        // a line.
        std::size_t after = pos_;
        while (after < text_.size() && IsSpace(text_[after]) && text_[after] != '\n')
            ++after;
        t.lastOnLine = after == text_.size() || text_[after] == '\n';
        next_ = t;
    }

    std::string_view text_;
    std::size_t begin_ = 0;  // after a byte order mark
    std::size_t pos_ = 0;
    int line_ = 1;
    Token next_;
};

// Drops each escaping backslash and keeps the character after it as it is, so \n gives the letter
// n. A lone backslash at the very end is kept.
inline std::string Unescaped(std::string_view quoted)
{
    std::string text;
    text.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        text += quoted[i];
    }
    return text;
}

// ---- Numbers (never the locale's) ---------------------------------------------------------

template <typename Integer>
std::optional<Integer> IntegerOf(std::string_view word)
{
    // The whole word must be a number that fits the type: "12x" gives nothing, and for an 8-bit
    // unsigned type neither does "256". A leading plus is refused too, as from_chars does not take
    // one.
    Integer value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || end != word.data() + word.size() || word.empty())
        return std::nullopt;
    return value;
}

inline std::optional<double> RealOf(std::string_view word)
{
    // from_chars does not accept a leading plus, so it is removed first.
    if (!word.empty() && word[0] == '+')
        word.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars reads "inf" and "nan" as numbers; the isfinite test turns them away.
    if (ec != std::errc{} || end != word.data() + word.size() || word.empty() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace tv::dbc
