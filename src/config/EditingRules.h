#pragma once
// The Settings page's editing rules as pure functions. The page runs them from its control events;
// SettingsPageModel.h runs the same chains over a DeviceConfiguration.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

inline constexpr std::string_view SeparatorMessage = "Only one character in field separator ";
inline constexpr std::string_view SeparatorByteMessage =
    "Only one ASCII character in field separator";
inline constexpr std::string_view CalibrationMessage =
    "Calibration coefficients is between 0.000001 .. 1.999999";

// An integer text is an optional "+" or "-" followed by one or more decimal digits, nothing else
// (no blanks, no hexadecimal), whose value fits a signed 32-bit integer. Leading zeros are fine.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);
inline bool IsIntegerText(std::string_view text)
{
    return ParseIntegerText(text).has_value();
}
// Decimal digits, "-" for negatives, no leading zeros, no plus sign.
std::string CanonicalIntegerText(std::int32_t value);

// A repeat time is an integer text of 0 or more: the device refuses a negative one, and with it
// the whole line of repeat times. Every rule below treats any other text alike.
std::optional<std::int32_t> ParseRepeatTime(std::string_view text);

// Frame rule (CheckBox k Change, k = 1 … 10), run when box k changed to `ticked`.
struct FrameRuleResult {
    std::string repeatTime;                // the new text of Edit k
    std::optional<bool> maskGroupEnabled;  // CheckGroup1's enabled state, for k = 1 and 2 only
};
// `otherMaskFrameTicked`: "Spreadsheet" for k = 1, "Readable table" for k = 2; ignored otherwise.
FrameRuleResult FrameRule(int k, bool ticked, std::string_view repeatTime,
                          bool otherMaskFrameTicked);

// Repeat-time rule (Edit k EditingDone): set the text, then set box k to `ticked` (a change of the
// box runs the frame rule).
struct RepeatTimeRuleResult {
    std::string text;
    bool ticked = false;
};
RepeatTimeRuleResult RepeatTimeRule(std::string_view text);

// Edit10Change, on every change of Edit10's text: set the text; tick CheckBox10 when `tick` (this
// rule never unticks).
struct Edit10ChangeResult {
    std::string text;
    bool tick = false;
};
Edit10ChangeResult Edit10Change(std::string_view text);

// Start-delay rule (Edit11 … Edit20 EditingDone): the new text.
std::string StartDelayRule(std::string_view text);

// A rule's new text and the message (kind error, button OK) to show, if any.
struct RuleTextResult {
    std::string text;
    std::optional<std::string_view> message;
};

// Field-separator rule (LabeledEdit1EditingDone). A character is a byte, as the device's texts
// are. A first byte outside ASCII (or a NUL, CR or LF, which would cut the line that carries it)
// becomes "," with SeparatorByteMessage.
RuleTextResult SeparatorRule(std::string_view text);

// A decimal number: an optional sign, digits with an optional "." and fraction (".5" and "5." are
// numbers), and an optional exponent ("e" or "E", optional sign, digits). "." is the only decimal
// separator; no blanks, no "inf" or "nan".
bool IsDecimalNumberText(std::string_view text);

// Calibration rule (LabeledEdit5/6EditingDone): "%1.6f" with the rounding done on the decimal text
// itself, half away from zero (so 0.0000005 gives 0.000001), never through a binary double. At most
// one message.
RuleTextResult CalibrationRule(std::string_view text);
// The "%1.6f" form of a decimal number below 10 in magnitude, rounded as the rule rounds, whatever
// the rule's range; nullopt for any other text.
std::optional<std::string> CalibrationValueText(std::string_view text);

// CheckGroup1Click: the repeat-time rule of Edit1, then that of Edit2. Edit1's chain never touches
// Edit2, so both results can be computed from the texts before the click; apply them in order.
std::array<RepeatTimeRuleResult, 2> CheckGroup1Click(std::string_view edit1,
                                                     std::string_view edit2);

// Step 12 of reading a configuration: box k's new state from the text of Edit k (ticked when the
// integer is above 0). A text that is not an integer leaves the box as it is (nullopt).
std::optional<bool> FrameEnabledFromRepeatTime(std::string_view text);

}  // namespace tv
