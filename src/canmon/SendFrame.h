#pragma once
// The "Send CAN frame" group: its field checks and the frame it sends.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// A field's text after its check, and the plain message box to show (empty: none).
struct FieldCheck {
    std::string text;
    std::string message;
    // Why the text is a replacement and not the user's value, for SEND to refuse it; empty when
    // the text is the user's.
    std::string replaced;
};

// Identifier field: hexadecimal digits only, rewritten upper case without leading zeros, at most
// 0x7FF for an 11-bit and 0x1FFFFFFF for a 29-bit frame ("0" otherwise).
FieldCheck CheckCanIdentifierField(std::string_view text, bool extended);
// Length field: a hexadecimal number 0..8 ("8" otherwise), kept as typed when it is one.
FieldCheck CheckCanLengthField(std::string_view text);

struct SendFrameFields {
    bool extended = true;
    std::string identifier = "1FFFFFFF";
    std::string length = "8";
    std::array<std::string, 8> data{"FF", "FF", "FF", "FF", "FF", "FF", "FF", "FF"};
    // Why the identifier or length text is a replacement (FieldCheck::replaced); empty when the
    // field holds what the user entered.
    std::string identifierReplaced;
    std::string lengthReplaced;
    // The bus report's text while it says the device listens read-only; empty otherwise.
    std::string readOnlyReport;
};

struct SendFrameResult {
    std::string frame;    // the stream frame to write; empty when refused
    std::string message;  // the plain message box when refused
    // New texts for fields that are reset by the refusal, and why (for the next SEND).
    std::optional<std::string> identifierText;
    std::optional<std::string> lengthText;
    std::string identifierReplaced;
    std::string lengthReplaced;
};

// The send action: a stream frame of the chosen kind, identifier and the first `length` data
// fields (one or two hexadecimal digits each). A read-only bus, then a field that holds a
// replacement, refuse it with their reasons. Anything else is refused with
// "Please check again values!!!"; a bad identifier or length field is reset. An 11-bit frame of
// length 0, which the device's decoder would refuse, is refused with its own message.
SendFrameResult BuildSendFrame(const SendFrameFields& fields);

}  // namespace tv
