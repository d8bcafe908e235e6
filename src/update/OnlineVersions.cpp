#include "update/OnlineVersions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "canmon/HexText.h"

namespace tv {

namespace {

// Written as plain ASCII ranges, so the answer does not depend on the locale, and a byte above
// 0x7F falls outside them whether char is signed or not.
bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The views point into the parsed text, which must therefore outlive this object.
struct DottedVersion {
    char prefix = 0;                          // 'v', 'V' or 0
    std::vector<std::string_view> numbers;   // digits without leading zeros
};

// Takes the whole text or nothing: "v3.04.100" gives 'v' and "3", "4", "100", while "", "v", "3."
// and "3..4" fail for want of a digit and "3.4b" for want of a dot. The numbers stay text, so a
// long one cannot overflow.
std::optional<DottedVersion> ParseDotted(std::string_view text)
{
    DottedVersion version;
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
        version.prefix = text.front();
        text.remove_prefix(1);
    }
    while (true) {
        std::size_t digits = 0;
        while (digits < text.size() && IsDigit(text[digits]))
            ++digits;
        if (digits == 0)
            return std::nullopt;
        std::string_view number = text.substr(0, digits);
        // One digit is kept, so "000" becomes "0". CompareNumbers relies on the zeros being gone.
        while (number.size() > 1 && number.front() == '0')
            number.remove_prefix(1);
        version.numbers.push_back(number);
        text.remove_prefix(digits);
        if (text.empty())
            return version;
        if (text.front() != '.')
            return std::nullopt;
        text.remove_prefix(1);
    }
}

// -1, 0 or 1 for two numbers written without leading zeros; "" counts as 0.
int CompareNumbers(std::string_view a, std::string_view b)
{
    if (a.empty())
        a = "0";
    if (b.empty())
        b = "0";
    // Without leading zeros the longer number is the larger: "10" beats "9", although it sorts
    // before it as text. At equal length the text order is the numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

constexpr std::size_t MaxVersionLength = 32;

// How `newer` stands to `older`: Incomparable when either is no dotted version or their prefixes
// differ.
VersionOrder Order(std::string_view newer, std::string_view older)
{
    const auto a = ParseDotted(newer);
    const auto b = ParseDotted(older);
    if (!a || !b || a->prefix != b->prefix)
        return VersionOrder::Incomparable;
    const std::size_t count = std::max(a->numbers.size(), b->numbers.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view x = i < a->numbers.size() ? a->numbers[i] : "";
        const std::string_view y = i < b->numbers.size() ? b->numbers[i] : "";
        if (const int order = CompareNumbers(x, y); order != 0)
            return order > 0 ? VersionOrder::Newer : VersionOrder::NotNewer;
    }
    return VersionOrder::NotNewer;
}

bool IsNewer(std::string_view newer, std::string_view older)
{
    return Order(newer, older) == VersionOrder::Newer;
}

}  // namespace

VersionOrder CompareVersions(std::string_view published, std::string_view own)
{
    if (!IsVersionText(published))
        return VersionOrder::Incomparable;
    return Order(published, own);
}

std::string IncomparableVersionMessage(std::string_view published)
{
    // A page served instead of a version can be long and hold line breaks.
    std::string shown;
    for (char c : published.substr(0, MaxVersionLength))
        shown += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    if (published.size() > MaxVersionLength)
        shown += "...";
    std::string text = "The version published on the server, \"";
    text += shown;
    text += "\", cannot be compared with Tarnivolator ";
    text += ApplicationVersionText;
    text += ", so whether it is newer is not known.";
    return text;
}

std::string TrimBlanksAndControls(std::string_view text)
{
    // Without the cast, a byte above 0x7F would be negative where char is signed and would be
    // trimmed like a control character.
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool IsVersionText(std::string_view trimmed)
{
    return trimmed.size() <= MaxVersionLength && ParseDotted(trimmed).has_value();
}

bool OffersApplicationUpdate(std::string_view trimmedVersion)
{
    // Against "V1.27", the texts "V1.28" and "V1.27.1" are offered, while "V1.27" and "1.28" are
    // not.
    return IsVersionText(trimmedVersion) && IsNewer(trimmedVersion, ApplicationVersionText);
}

std::string ApplicationUpdateQuestion(std::string_view trimmedVersion)
{
    std::string text = "New version available : ";
    text += trimmedVersion;
    text += "\r\nDo you want to download the latest version ?";
    return text;
}

std::string PercentEncode(std::string_view text)
{
    std::string encoded;
    for (char c : text) {
        if (IsUnreserved(c)) {
            encoded += c;
        } else {
            encoded += '%';
            // The cast keeps the byte in 0 to 255. Text is encoded byte by byte, so a two-byte
            // UTF-8 character becomes two escapes.
            AppendHexByte(encoded, static_cast<std::uint8_t>(c));
        }
    }
    return encoded;
}

std::string InstallerUrl(std::string_view baseUrl, std::string_view trimmedVersion,
                         std::string_view filePattern)
{
    constexpr std::string_view Version = "{version}", Number = "{number}";
    std::string_view number = trimmedVersion;
    if (!number.empty() && (number.front() == 'V' || number.front() == 'v'))
        number.remove_prefix(1);
    std::string url(baseUrl);
    url += "/Tarnivolator/";
    while (!filePattern.empty()) {
        if (filePattern.starts_with(Version)) {
            url += PercentEncode(trimmedVersion);
            filePattern.remove_prefix(Version.size());
        } else if (filePattern.starts_with(Number)) {
            url += PercentEncode(number);
            filePattern.remove_prefix(Number.size());
        } else {
            url += filePattern.front();
            filePattern.remove_prefix(1);
        }
    }
    return url;
}

std::optional<std::string> DeviceFirmwareVersion(std::string_view versionLine)
{
    const std::size_t c = versionLine.find("_v");
    const std::size_t d = versionLine.find("-sha");
    if (c == std::string_view::npos || d == std::string_view::npos)
        return std::nullopt;
    // A "-sha" before the "_v" leaves nothing between them.
    if (d <= c + 1)
        return std::string();
    // For "X_v3.4-sha1", c is 1 and d is 6, so four bytes from offset 2 give "v3.4". The check
    // above keeps the unsigned length from wrapping.
    return std::string(versionLine.substr(c + 1, d - c - 1));
}

bool IsNewerFirmware(std::string_view published, std::string_view device)
{
    const std::string trimmed = TrimBlanksAndControls(published);
    // The device text is neither trimmed nor limited in length, so a stray blank in it makes
    // ParseDotted fail and the answer false.
    return IsVersionText(trimmed) && IsNewer(trimmed, device);
}

std::string NewFirmwareMessage(std::string_view published, std::string_view supportEmail)
{
    std::string text = "New firmware version available : ";
    text += published;
    text += "\r\nPlease contact us at e-mail : ";
    text += supportEmail;
    return text;
}

}  // namespace tv
