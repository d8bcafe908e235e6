#include "config/ConfigurationDump.h"

#include <algorithm>

#include "canmon/HexText.h"
#include "config/EditingRules.h"
#include "config/Utf8.h"

namespace tv {

namespace {

constexpr std::string_view LineEnd = "\r\n";

std::optional<bool> FlagAtEnd(std::string_view line)
{
    if (line.ends_with(",1"))
        return true;
    if (line.ends_with(",0"))
        return false;
    return std::nullopt;
}

// The index of the last rate whose "key,rate" occurs in the line.
template <std::size_t N>
std::optional<int> LastRateIn(std::string_view line, std::string_view key,
                              const std::array<std::string_view, N>& rates)
{
    std::optional<int> index;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string pattern = std::string(key) + "," + std::string(rates[i]);
        if (line.find(pattern) != std::string_view::npos)
            index = static_cast<int>(i);
    }
    return index;
}

// Steps 5 and 6. Returns false when some value was missing or not an integer.
bool ReadTenValues(std::string_view line, std::string_view key,
                   std::array<std::optional<std::string>, FrameCount>& values)
{
    const std::string_view rest = line.substr(key.size());
    bool complete = true;
    std::size_t pos = 0;
    for (int i = 0; i < FrameCount; ++i) {
        std::string_view value;
        const std::size_t comma = i + 1 < FrameCount ? rest.find(',', pos) : std::string_view::npos;
        if (comma == std::string_view::npos) {
            value = rest.substr(pos);
            complete = complete && i + 1 == FrameCount;
        } else {
            value = rest.substr(pos, comma - pos);
        }
        if (IsIntegerText(value))
            values[static_cast<std::size_t>(i)] = std::string(value);
        else
            complete = false;
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return complete;
}

std::array<bool, DumpMaskBitCount> MaskBits(std::string_view digits)
{
    std::array<bool, DumpMaskBitCount> bits{};
    for (char c : digits) {
        if (HexDigitValue(c) < 0)
            return bits;
    }
    for (int bit = 0; bit < DumpMaskBitCount; ++bit) {
        const std::size_t fromEnd = static_cast<std::size_t>(bit / 4);
        if (fromEnd >= digits.size())
            break;
        const int digit = HexDigitValue(digits[digits.size() - 1 - fromEnd]);
        bits[static_cast<std::size_t>(bit)] = ((digit >> (bit % 4)) & 1) != 0;
    }
    return bits;
}

}  // namespace

std::optional<std::string_view> FindConfigurationLine(std::string_view text, std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    const std::size_t start = text.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = text.find(LineEnd, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return text.substr(start, end - start);
}

ParsedConfigurationDump ParseConfigurationDump(std::string_view text)
{
    ParsedConfigurationDump result;
    const auto unread = [&](std::string_view key, std::string_view line) {
        result.unreadLines.push_back({std::string(key), std::string(line)});
    };
    const auto ByRule = [&](const RuleTextResult& rule) {
        if (rule.message && std::find(result.messages.begin(), result.messages.end(),
                                      *rule.message) == result.messages.end())
            result.messages.emplace_back(*rule.message);
        return rule.text;
    };

    if (const auto line = FindConfigurationLine(text, "ver,"))
        result.version = std::string(*line);
    else if (text.find("ver,") != std::string_view::npos)
        result.version = std::string();

    if (const auto line = FindConfigurationLine(text, "sbaud")) {
        result.handshake = FlagAtEnd(*line);
        result.uartRateIndex = LastRateIn(*line, "sbaud", UartRateTexts);
        if (!result.uartRateIndex)
            unread("sbaud", *line);
    }
    if (const auto line = FindConfigurationLine(text, "cbaud")) {
        result.autoBaud = FlagAtEnd(*line);
        result.canRateIndex = LastRateIn(*line, "cbaud", CanRateTexts);
        if (!result.canRateIndex)
            unread("cbaud", *line);
    }

    if (const auto line = FindConfigurationLine(text, "sint,");
        line && !ReadTenValues(*line, "sint,", result.repeatTimes))
        unread("sint,", *line);
    // Whatever sets a repeat time leaves one the device accepts.
    for (std::optional<std::string>& value : result.repeatTimes) {
        if (value)
            value = RepeatTimeRule(*value).text;
    }
    if (const auto line = FindConfigurationLine(text, "soff,");
        line && !ReadTenValues(*line, "soff,", result.startDelays))
        unread("soff,", *line);

    if (const auto line = FindConfigurationLine(text, "mask,"))
        result.maskBits = MaskBits(line->substr(5));

    if (const auto line = FindConfigurationLine(text, "calib,")) {
        const std::string_view rest = line->substr(6);
        const std::size_t comma = rest.find(',');
        const std::string_view speed = rest.substr(0, comma);
        bool complete = comma != std::string_view::npos;
        if (IsDecimalNumberText(speed))
            result.speedCalibration = std::string(speed);
        else
            complete = false;
        if (comma != std::string_view::npos) {
            const std::string_view fuel = rest.substr(comma + 1);
            if (IsDecimalNumberText(fuel))
                result.fuelCalibration = std::string(fuel);
            else
                complete = false;
        }
        if (!complete)
            unread("calib,", *line);
    }

    if (const auto line = FindConfigurationLine(text, "spt,")) {
        const std::size_t bracket = line->find('[');
        if (bracket == std::string_view::npos || bracket + 1 >= line->size())
            unread("spt,", *line);
        else
            result.separator = ByRule(
                SeparatorRule(line->substr(bracket + 1, Utf8CharLength(*line, bracket + 1))));
    }

    if (const auto line = FindConfigurationLine(text, "pfx,"))
        result.prefix = std::string(line->substr(4));
    if (const auto line = FindConfigurationLine(text, "sfx,"))
        result.suffix = std::string(line->substr(4));
    return result;
}

std::string UnreadLinesMessage(const std::vector<UnreadLine>& lines)
{
    if (lines.empty())
        return {};
    constexpr std::size_t ShownCharacters = 60;
    std::string message =
        "These lines of the configuration could not be read; the settings they hold were left "
        "unchanged:";
    for (const UnreadLine& line : lines) {
        message += "\r\n";
        const std::string_view shown = Utf8Prefix(line.text, ShownCharacters);
        for (char c : shown) {
            const auto byte = static_cast<unsigned char>(c);
            message += byte < 0x20 || byte == 0x7F ? '?' : c;
        }
        if (shown.size() < line.text.size())
            message += "...";
    }
    return message;
}

}  // namespace tv
