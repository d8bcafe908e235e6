#pragma once
// Reading a configuration text (the device's dump, or a configuration file) into page values.
//
// A line for key K runs from the first occurrence of K anywhere in the text up to, not including,
// the first CR LF after it; without such a CR LF the line is skipped. Matching is case-sensitive.
//
// Lines the page cannot take in full: the line's readable values are still set, the controls of
// the others keep their values, and the line is listed in `unreadLines` so that the page can name
// it in one message. Decided here:
//  - "sint," / "soff,": the values are the comma-separated fields after the key; the first nine go
//    to frames 1 … 9 and the rest of the line after the tenth comma to frame 10. With fewer than
//    ten fields only the fields present are set (from frame 1 up). A value that is not an integer
//    text (EditingRules.h) is not set, for repeat times and start delays alike; so with more than
//    ten fields frame 10 ("10,11") is not set either. A repeat time is set as the repeat-time
//    rule leaves it (a negative one as "0"); start delays as they stand.
//  - "calib,": a value that is not a decimal number is not set; with one value only the speed is
//    set.
//  - "spt,": no "[", or nothing after it on the line, sets nothing. The separator is one UTF-8
//    character, set as the separator rule leaves it.
//  - "sbaud" / "cbaud": a line that names none of the known rates selects nothing and is listed
//    (its ",1" / ",0" flag still counts).
// A mask with a character that is not hexadecimal is not unreadable: it unchecks the twenty boxes.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/DeviceConfiguration.h"

namespace tv {

// The keys in the order the parser reads them.
inline constexpr std::array<std::string_view, 10> ConfigurationKeys = {
    "ver,", "sbaud", "cbaud", "sint,", "soff,", "mask,", "calib,", "spt,", "pfx,", "sfx,"};

// The line of `key`, without its CR LF, or nullopt when it is skipped.
std::optional<std::string_view> FindConfigurationLine(std::string_view text, std::string_view key);

struct UnreadLine {
    std::string key;   // one of ConfigurationKeys
    std::string text;  // the whole line, key included
    bool operator==(const UnreadLine&) const = default;
};

// What reading a text sets, step by step. The page applies the fields in the order they are
// declared, control by control, letting every change run its rule (SettingsPageModel.h does the
// same over a DeviceConfiguration). A nullopt sets nothing.
struct ParsedConfigurationDump {
    // Step 1, always: uncheck Handshake (CheckBox35) and AutoBaud (CheckBox37).
    // Step 2, LabeledEdit7: the "ver," line; "" when no CR LF follows "ver,"; nullopt when the
    // text has no "ver," (the field's content is then not relied on).
    std::optional<std::string> version;
    // Step 3: Handshake from the line's ",1" / ",0" end, then the UART rate button that ends
    // checked (RadioButton9 + index).
    std::optional<bool> handshake;
    std::optional<int> uartRateIndex;
    // Step 4: the same for AutoBaud and the CAN rate (RadioButton1 + index); the later, longer
    // match wins ("cbaud,500000" over "cbaud,50000").
    std::optional<bool> autoBaud;
    std::optional<int> canRateIndex;
    // Steps 5 and 6: Edit1 … Edit10, then Edit11 … Edit20.
    std::array<std::optional<std::string>, FrameCount> repeatTimes;
    std::array<std::optional<std::string>, FrameCount> startDelays;
    // Step 7: the new state of dump bits 0 … 19 (boxes by MaskBoxOfDumpBit); nullopt: no line.
    std::optional<std::array<bool, DumpMaskBitCount>> maskBits;
    // Step 8: LabeledEdit5, then LabeledEdit6.
    std::optional<std::string> speedCalibration;
    std::optional<std::string> fuelCalibration;
    // Steps 9 to 11: LabeledEdit1, LabeledEdit2, LabeledEdit3.
    std::optional<std::string> separator;
    std::optional<std::string> prefix;
    std::optional<std::string> suffix;
    // Step 12 is run over the controls afterwards: FrameEnabledFromRepeatTime (EditingRules.h)
    // for frames 1 … 10 in turn.

    std::vector<UnreadLine> unreadLines;  // in the order above
    // The editing rules' messages for read values that they replaced, each once, in order; the
    // page shows them (kind error, button OK) as the rules do.
    std::vector<std::string> messages;

    bool operator==(const ParsedConfigurationDump&) const = default;
};

ParsedConfigurationDump ParseConfigurationDump(std::string_view text);

// The one message that names the unread lines (kind warning), or "" when there are none. Long or
// unprintable lines are shortened and shown safely.
std::string UnreadLinesMessage(const std::vector<UnreadLine>& lines);

}  // namespace tv
