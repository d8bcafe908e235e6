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
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::string HexText(std::uint64_t value)
{
    std::string text;
    do {
        text.insert(text.begin(), UpperHexDigits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    return text;
}

}  // namespace

FieldCheck CheckCanIdentifierField(std::string_view text, bool extended)
{
    const auto value = ParseHexNumber(text);
    if (!value)
        return {"0", "not HEX number !"};
    if (*value > IdentifierLimit(extended))
        return {"0", ""};
    return {HexText(*value), ""};
}

FieldCheck CheckCanLengthField(std::string_view text)
{
    const auto value = LengthValue(text);
    if (!value)
        return {"8", "HEX text only !"};
    if (*value < 0)
        return {"8", "too small ID"};
    if (*value > 8)
        return {"8", "too big ID"};
    return {std::string(text), ""};
}

SendFrameResult BuildSendFrame(const SendFrameFields& fields)
{
    SendFrameResult result;
    const auto id = ParseHexNumber(fields.identifier);
    const auto length = LengthValue(fields.length);
    if (!id || *id > IdentifierLimit(fields.extended))
        result.identifierText = "0";
    if (!length || *length < 0 || *length > 8)
        result.lengthText = "8";
    if (result.identifierText || result.lengthText) {
        result.message = CheckValuesMessage;
        return result;
    }

    if (!fields.extended && *length == 0) {
        result.message = NoDataMessage;
        return result;
    }

    std::string data;
    for (int i = 0; i < *length; ++i) {
        const std::string& digits = fields.data[static_cast<std::size_t>(i)];
        const auto value = ParseHexNumber(digits);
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
