/*
 * Turns the texts of the send fields into a stream frame, or into a refusal with its reason. The
 * two field checks keep a good text (the identifier is rewritten) and put a default in place of a
 * bad one, giving the reason in `replaced`. BuildSendFrame refuses as long as its input carries
 * such a reason, so a default is not sent as if it had been entered. Its tests run from the
 * read-only bus through the replaced fields and number ranges to the data bytes, and a frame is
 * built only when all of them pass.
 */
#include "canmon/SendFrame.h"

#include <cstdint>

#include "canmon/HexText.h"
#include "canmon/StreamFrame.h"

namespace tv {

namespace {

constexpr std::string_view CheckValuesMessage = "Please check again values!!!";
// The device's decoder refuses a stream frame of four bytes.
constexpr std::string_view NoDataMessage =
    "An 11-bit frame needs at least one data byte: please set Length to 1 or more.";

std::uint64_t IdentifierLimit(bool extended)
{
    return extended ? 0x1FFFFFFFu : 0x7FFu;
}

// The length field has always been read as a 32-bit signed number: eight digits from 80000000 on
// are negative, a value beyond 32 bits is no number.
std::optional<std::int32_t> LengthValue(std::string_view text)
{
    const auto value = ParseHexNumber(text);
    if (!value || *value > 0xFFFFFFFFu)
        return std::nullopt;
    // FFFFFFFF becomes -1 here, so CheckCanLengthField reports it as too small and not as too big.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::string HexText(std::uint64_t value)
{
    std::string text;
    // The loop body runs once even for 0, which gives "0" and not an empty text. Each digit goes
    // in front of the ones before it: 0x1AB adds B, then A, then 1.
    do {
        text.insert(text.begin(), UpperHexDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// "ID CAN 12G" as a message names it: the text as typed, a long one cut short.
std::string Named(std::string_view field, std::string_view text)
{
    if (text.empty())
        return std::string(field) + " is empty";
    constexpr std::size_t Longest = 16;
    std::string shown(text);
    if (shown.size() > Longest) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character. When a two-byte character fills
        // bytes 15 and 16, the byte at 16 is such a one, so the cut moves back to 15 and drops the
        // whole character.
        std::size_t cut = Longest;
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
            --cut;  // not inside a UTF-8 character
        shown = shown.substr(0, cut) + "...";
    }
    // The sentence is left open after "is" for the callers to finish with what is wrong.
    return std::string(field) + " " + shown + " is";
}

std::string IdentifierReplaced(std::string_view text, bool extended)
{
    const std::string named = Named("ID CAN", text);
    if (text.empty())
        return named + " and was replaced by 0.";
    if (!ParseHexNumber(text))
        return named + " not a hexadecimal number and was replaced by 0.";
    // The text is a number at this point, so only the range can be the reason: "800" in an 11-bit
    // frame reads "ID CAN 800 is above 7FF...".
    return named + (extended ? " above 1FFFFFFF, the largest 29-bit identifier,"
                             : " above 7FF, the largest 11-bit identifier,") +
           " and was replaced by 0.";
}

std::string LengthReplaced(std::string_view text)
{
    const std::string named = Named("Length", text);
    if (text.empty())
        return named + " and was replaced by 8.";
    if (!ParseHexNumber(text))
        return named + " not a hexadecimal number and was replaced by 8.";
    const auto value = LengthValue(text);
    // A number beyond 32 bits has no LengthValue although it parsed, and it counts as above 8.
    return named + (value && *value < 0 ? " below 0" : " above 8") + " and was replaced by 8.";
}

std::string NotSent(std::string_view reasons)
{
    return std::string(reasons) + "\r\nThe frame was not sent.";
}

}  // namespace

FieldCheck CheckCanIdentifierField(std::string_view text, bool extended)
{
    const auto value = ParseHexNumber(text);
    if (!value)
        return {"0", "not HEX number !", IdentifierReplaced(text, extended)};
    if (*value > IdentifierLimit(extended))
        return {"0", "", IdentifierReplaced(text, extended)};
    return {HexText(*value), "", ""};
}

FieldCheck CheckCanLengthField(std::string_view text)
{
    const auto value = LengthValue(text);
    if (!value)
        return {"8", "HEX text only !", LengthReplaced(text)};
    if (*value < 0)
        return {"8", "too small ID", LengthReplaced(text)};
    if (*value > 8)
        return {"8", "too big ID", LengthReplaced(text)};
    return {std::string(text), "", ""};
}

SendFrameResult BuildSendFrame(const SendFrameFields& fields)
{
    SendFrameResult result;
    if (!fields.readOnlyReport.empty()) {
        result.message = NotSent(fields.readOnlyReport);
        return result;
    }
    // The field rule put in a value of its own: sending it would send what nobody entered.
    if (!fields.identifierReplaced.empty() || !fields.lengthReplaced.empty()) {
        std::string reasons = fields.identifierReplaced;
        if (!reasons.empty() && !fields.lengthReplaced.empty())
            reasons += "\r\n";
        reasons += fields.lengthReplaced;
        result.message = NotSent(reasons);
        return result;
    }

    const auto id = ParseHexNumber(fields.identifier);
    const auto length = LengthValue(fields.length);
    // Both fields are tested before the return below, so one refusal resets both when both are
    // bad.
    if (!id || *id > IdentifierLimit(fields.extended)) {
        result.identifierText = "0";
        result.identifierReplaced = IdentifierReplaced(fields.identifier, fields.extended);
    }
    if (!length || *length < 0 || *length > 8) {
        result.lengthText = "8";
        result.lengthReplaced = LengthReplaced(fields.length);
    }
    if (result.identifierText || result.lengthText) {
        result.message = CheckValuesMessage;
        return result;
    }

    // From here on `id` and `length` hold values within their ranges and can be dereferenced.
    if (!fields.extended && *length == 0) {
        result.message = NoDataMessage;
        return result;
    }

    std::string data;
    // Only the first `length` data fields are read, so a bad text in a later field does not stop
    // the frame.
    for (int i = 0; i < *length; ++i) {
        const std::string& digits = fields.data[static_cast<std::size_t>(i)];
        const auto value = ParseHexNumber(digits);
        // The size test refuses "0FF", whose value 255 would fit in a byte.
        if (!value || *value > 0xFF || digits.size() > 2) {
            result.message = CheckValuesMessage;
            return result;
        }
        data.push_back(static_cast<char>(*value));
    }
    result.frame = BuildStreamFrame(fields.extended, static_cast<std::uint32_t>(*id), data);
    return result;
}

}  // namespace tv
