#include "config/ConfigurationDump.h"

#include <algorithm>

#include "canmon/HexText.h"
#include "config/EditingRules.h"

namespace tv {

namespace {

// A bare LF does not end a line: it stays part of the line's text.
constexpr std::string_view LineEnd = "\r\n";

enum class ConfigurationTextKind { DeviceDump, File };

// The empty result lets callers tell a missing flag from one that says off.
std::optional<bool> FlagAtEnd(std::string_view line)
{
    if (line.ends_with(",1"))
        return true;
    if (line.ends_with(",0"))
        return false;
    return std::nullopt;
}

struct RateAndFlag {
    int rateIndex = 0;
    bool flag = false;
};

// A dump's line: the last rate whose "key,rate" occurs in it, and the flag at its end.
template <std::size_t N>
std::optional<RateAndFlag> DumpRateLine(std::string_view line, std::string_view key,
                                        const std::array<std::string_view, N>& rates)
{
    // The search goes on after a match, so a later table entry replaces an earlier one. A shorter
    // rate that is the beginning of a longer one must therefore stand before it in the table.
    std::optional<RateAndFlag> result;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string pattern = std::string(key) + "," + std::string(rates[i]);
        if (line.find(pattern) != std::string_view::npos)
            result = RateAndFlag{static_cast<int>(i), FlagAtEnd(line).value_or(false)};
    }
    return result;
}

// A file's line: exactly "key," rate, then ",0", ",1" or nothing.
template <std::size_t N>
std::optional<RateAndFlag> FileRateLine(std::string_view line, std::string_view key,
                                        const std::array<std::string_view, N>& rates)
{
    // The key comes without its comma, so the character after it is checked here; a longer word
    // that merely begins with the key is refused.
    if (line.size() <= key.size() || line[key.size()] != ',')
        return std::nullopt;
    std::string_view rest = line.substr(key.size() + 1);
    bool flag = false;
    // The flag is cut off before the rate is looked up: "500000,1" leaves "500000" with the flag
    // on. Any other ending stays in the text and makes the exact lookup fail.
    if (const std::optional<bool> end = FlagAtEnd(rest)) {
        flag = *end;
        rest.remove_suffix(2);
    }
    const auto found = std::find(rates.begin(), rates.end(), rest);
    if (found == rates.end())
        return std::nullopt;
    return RateAndFlag{static_cast<int>(found - rates.begin()), flag};
}

// Exactly ten comma-separated integer texts after the key.
std::optional<std::array<std::string, FrameCount>> TenValues(std::string_view line,
                                                             std::string_view key)
{
    std::array<std::string, FrameCount> values;
    std::string_view rest = line.substr(key.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t comma = rest.find(',');
        const bool last = i + 1 == values.size();
        // The first nine values must be followed by a comma and the tenth must not, so that nine
        // or eleven values are both refused.
        if ((comma == std::string_view::npos) != last)
            return std::nullopt;
        const std::string_view value = rest.substr(0, comma);
        if (!IsIntegerText(value))
            return std::nullopt;
        values[i] = std::string(value);
        if (!last)
            rest.remove_prefix(comma + 1);
    }
    return values;
}

std::optional<std::array<bool, MaskBoxCount>> MaskBits(std::string_view digits,
                                                       ConfigurationTextKind kind)
{
    std::array<bool, MaskBoxCount> bits{};
    const bool hexadecimal = std::all_of(digits.begin(), digits.end(),
                                         [](char c) { return HexDigitValue(c) >= 0; });
    if (kind == ConfigurationTextKind::File && (digits.empty() || !hexadecimal))
        return std::nullopt;
    if (!hexadecimal)
        return bits;
    for (int bit = 0; bit < MaskBoxCount; ++bit) {
        const std::size_t fromEnd = static_cast<std::size_t>(bit / 4);
        if (fromEnd >= digits.size())
            break;
        const int digit = HexDigitValue(digits[digits.size() - 1 - fromEnd]);
        bits[static_cast<std::size_t>(bit)] = ((digit >> (bit % 4)) & 1) != 0;
    }
    return bits;
}

// The separator of a "spt," line, as it stands.
std::optional<std::string_view> SeparatorIn(std::string_view line, ConfigurationTextKind kind)
{
    if (kind == ConfigurationTextKind::File) {
        constexpr std::string_view Open = "spt,[";
        if (line.size() <= Open.size() + 1 || !line.starts_with(Open) || !line.ends_with(']'))
            return std::nullopt;
        return line.substr(Open.size(), line.size() - Open.size() - 1);
    }
    const std::size_t bracket = line.find('[');
    if (bracket == std::string_view::npos || bracket + 1 >= line.size())
        return std::nullopt;
    return line.substr(bracket + 1, 1);
}

// A calibration value: in the rule's form when the rule takes it, else as it stands.
std::string CalibrationAsRead(std::string_view text)
{
    const RuleTextResult rule = CalibrationRule(text);
    return rule.message ? std::string(text) : rule.text;
}

// A key's line, and whether its CR LF came.
struct FoundLine {
    std::string_view text;
    bool ended = true;
};

std::optional<FoundLine> FindLine(std::string_view text, std::string_view key,
                                  ConfigurationTextKind kind)
{
    if (key.empty())
        return std::nullopt;
    if (kind == ConfigurationTextKind::DeviceDump) {
        const std::size_t start = text.find(key);
        if (start == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = text.find(LineEnd, start);
        if (end == std::string_view::npos)
            return FoundLine{text.substr(start), false};
        return FoundLine{text.substr(start, end - start), true};
    }
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(LineEnd, start);
        const std::size_t length = end == std::string_view::npos ? end : end - start;
        const std::string_view line = text.substr(start, length);
        if (line.starts_with(key))
            return FoundLine{line, end != std::string_view::npos};
        if (end == std::string_view::npos)
            break;
        start = end + LineEnd.size();
    }
    return std::nullopt;
}

ParsedConfigurationDump Parse(std::string_view text, ConfigurationTextKind kind)
{
    ParsedConfigurationDump result;
    const auto unread = [&](std::string_view key, std::string_view whole) {
        result.unreadLines.push_back({std::string(key), std::string(whole)});
    };
    // A line without its CR LF is named and sets nothing.
    const auto line = [&](std::string_view key) -> std::optional<std::string_view> {
        const std::optional<FoundLine> found = FindLine(text, key, kind);
        if (!found)
            return std::nullopt;
        if (!found->ended) {
            unread(key, found->text);
            return std::nullopt;
        }
        return found->text;
    };

    if (const auto found = FindLine(text, "ver,", kind)) {
        result.version = found->ended ? std::string(found->text) : std::string();
        if (!found->ended)
            unread("ver,", found->text);
    }

    // Step 1 unchecks the flag; only a line that could not be read leaves it as it was.
    const auto rates = [&](std::string_view key, const auto& texts, std::optional<bool>& flag,
                           std::optional<int>& index) {
        if (!FindLine(text, key, kind)) {
            flag = false;
            return;
        }
        const auto found = line(key);
        if (!found)
            return;
        const std::optional<RateAndFlag> read = kind == ConfigurationTextKind::File
                                                    ? FileRateLine(*found, key, texts)
                                                    : DumpRateLine(*found, key, texts);
        if (!read)
            return unread(key, *found);
        flag = read->flag;
        index = read->rateIndex;
        ++result.readLines;
    };
    rates("sbaud", UartRateTexts, result.handshake, result.uartRateIndex);
    rates("cbaud", CanRateTexts, result.autoBaud, result.canRateIndex);

    if (const auto found = line("sint,")) {
        if (const auto values = TenValues(*found, "sint,")) {
            // Whatever sets a repeat time leaves one the device accepts.
            for (std::size_t i = 0; i < values->size(); ++i)
                result.repeatTimes[i] = RepeatTimeRule((*values)[i]).text;
            ++result.readLines;
        } else {
            unread("sint,", *found);
        }
    }
    if (const auto found = line("soff,")) {
        if (const auto values = TenValues(*found, "soff,")) {
            std::copy(values->begin(), values->end(), result.startDelays.begin());
            ++result.readLines;
        } else {
            unread("soff,", *found);
        }
    }

    if (const auto found = line("mask,")) {
        result.maskBits = MaskBits(found->substr(5), kind);
        if (result.maskBits)
            ++result.readLines;
        else
            unread("mask,", *found);
    }

    if (const auto found = line("calib,")) {
        const std::string_view rest = found->substr(6);
        const std::size_t comma = rest.find(',');
        const std::string_view speed = rest.substr(0, comma);
        const std::string_view fuel =
            comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (comma != std::string_view::npos && IsDecimalNumberText(speed) &&
            IsDecimalNumberText(fuel)) {
            result.speedCalibration = CalibrationAsRead(speed);
            result.fuelCalibration = CalibrationAsRead(fuel);
            ++result.readLines;
        } else {
            unread("calib,", *found);
        }
    }

    if (const auto found = line("spt,")) {
        if (const auto separator = SeparatorIn(*found, kind)) {
            result.separator = std::string(*separator);
            ++result.readLines;
        } else {
            unread("spt,", *found);
        }
    }

    if (const auto found = line("pfx,")) {
        result.prefix = std::string(found->substr(4));
        ++result.readLines;
    }
    if (const auto found = line("sfx,")) {
        result.suffix = std::string(found->substr(4));
        ++result.readLines;
    }
    return result;
}

}  // namespace

std::optional<std::string_view> FindConfigurationLine(std::string_view text, std::string_view key)
{
    // An empty key would be found at position 0 and return the first line.
    if (key.empty())
        return std::nullopt;
    const std::size_t start = text.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    // Only the first occurrence counts: if no CR LF follows it, none can follow a later one
    // either.
    const std::size_t end = text.find(LineEnd, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return text.substr(start, end - start);
}

std::optional<std::string_view> FindConfigurationFileLine(std::string_view text,
                                                          std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    // Steps from line start to line start, and the first line with the key wins over later ones. A
    // last line without CR LF is not accepted, even when it begins with the key.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(LineEnd, start);
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view line = text.substr(start, end - start);
        if (line.starts_with(key))
            return line;
        start = end + LineEnd.size();
    }
    return std::nullopt;
}

ParsedConfigurationDump ParseConfigurationDump(std::string_view text)
{
    return Parse(text, ConfigurationTextKind::DeviceDump);
}

ParsedConfigurationDump ParseConfigurationFile(std::string_view text)
{
    return Parse(text, ConfigurationTextKind::File);
}

std::string ShownConfigurationText(std::string_view text)
{
    constexpr std::size_t ShownBytes = 60;
    std::string shown;
    for (char c : text.substr(0, ShownBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || (byte >= 0x7F && byte < 0xA0) ? '?' : c;
    }
    if (text.size() > ShownBytes)
        shown += "...";
    return shown;
}

std::string UnreadLinesMessage(const std::vector<UnreadLine>& lines)
{
    if (lines.empty())
        return {};
    std::string message =
        "These lines of the configuration could not be read; the settings they hold were left "
        "unchanged:";
    for (const UnreadLine& line : lines)
        message += "\r\n" + ShownConfigurationText(line.text);
    return message;
}

}  // namespace tv
