#pragma once
// Reading a configuration text (the device's dump, or a configuration file) into page values.
//
// The dump: a line for key K runs from the first occurrence of K anywhere in the text up to, not
// including, the first CR LF after it. A file: the same, but K counts only where a line starts, so
// that a text that merely mentions a key sets nothing. Matching is case-sensitive. A line whose
// CR LF never came is a line that could not be read.
//
// A line is read whole or not at all: a line the page cannot take in full sets nothing and is
// listed in `unreadLines`, so that the one message naming those lines is true. The texts are bytes,
// as the device sends them. Values are taken as read, never replaced: a value the page's rules
// would refuse is kept as it stands (OutsidePageRules, OutsideRules.h, names it). Decided here:
//  - "sbaud" / "cbaud": a dump's line selects the last known rate that occurs in it and takes its
//    flag from a ",1" / ",0" end (off without one); a file's line is exactly the key, ",", a known
//    rate, and ",0", ",1" or nothing. Without a known rate the line is unread.
//  - "sint," / "soff,": exactly ten comma-separated integer texts (EditingRules.h). A repeat time
//    is set as the repeat-time rule leaves it (a negative one as "0", which the device would refuse
//    with the whole line); start delays as they stand.
//  - "mask,": all 24 bits, bit n to CheckBox(11 + n). In a dump, a character that is not
//    hexadecimal unchecks all 24 boxes; in a file such a mask, or an empty one, is unread.
//  - "calib,": exactly two decimal numbers; one the calibration rule takes is set in the rule's
//    form ("0.5" as "0.500000"), one it refuses as it stands.
//  - "spt,": a dump's separator is the byte after the first "["; a file's line is "spt,[", one or
//    more bytes, "]".
//  - "pfx," / "sfx,": any text.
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

// The line of `key`, without its CR LF, or nullopt when it is skipped: anywhere in a dump, at the
// start of a line in a file.
std::optional<std::string_view> FindConfigurationLine(std::string_view text, std::string_view key);
std::optional<std::string_view> FindConfigurationFileLine(std::string_view text,
                                                          std::string_view key);

struct UnreadLine {
    std::string key;   // one of ConfigurationKeys
    std::string text;  // the whole line, key included
    bool operator==(const UnreadLine&) const = default;
};

// What reading a text sets, step by step. The page applies the fields in the order they are
// declared, control by control, letting every change run its rule (SettingsPageModel.h does the
// same over a DeviceConfiguration). A nullopt sets nothing.
struct ParsedConfigurationDump {
    // Step 2, LabeledEdit7: the "ver," line; in a dump "" when no CR LF follows "ver,"; nullopt
    // when there is none (the field's content is then not relied on).
    std::optional<std::string> version;
    // Steps 1 and 3: Handshake (CheckBox35), then the UART rate button that ends checked
    // (RadioButton9 + index). Step 1 unchecks Handshake, so without a UART line it is false and
    // the rate nullopt; a UART line that could not be read leaves both nullopt (unchanged).
    std::optional<bool> handshake;
    std::optional<int> uartRateIndex;
    // Steps 1 and 4: the same for AutoBaud (CheckBox37) and the CAN rate (RadioButton1 + index);
    // in a dump the later, longer match wins ("cbaud,500000" over "cbaud,50000").
    std::optional<bool> autoBaud;
    std::optional<int> canRateIndex;
    // Steps 5 and 6: Edit1 … Edit10, then Edit11 … Edit20.
    std::array<std::optional<std::string>, FrameCount> repeatTimes;
    std::array<std::optional<std::string>, FrameCount> startDelays;
    // Step 7: the new state of mask bits 0 … 23, bit n in CheckBox(11 + n); nullopt: no line.
    std::optional<std::array<bool, MaskBoxCount>> maskBits;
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
    // Lines read, the version line aside: a file with none is no configuration file.
    int readLines = 0;

    bool operator==(const ParsedConfigurationDump&) const = default;
};

ParsedConfigurationDump ParseConfigurationDump(std::string_view text);
ParsedConfigurationDump ParseConfigurationFile(std::string_view text);

// The one message that names the unread lines (kind warning), or "" when there are none. Long or
// unprintable lines are shortened and shown safely (ShownConfigurationText).
std::string UnreadLinesMessage(const std::vector<UnreadLine>& lines);
// A device's or a file's text as a message shows it: its first 60 bytes, then "..." when there is
// more; control bytes (C0, DEL and C1) as "?". Other bytes stay as they are (Latin-1 in the
// window).
std::string ShownConfigurationText(std::string_view text);

}  // namespace tv
