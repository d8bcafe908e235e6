#pragma once
// Values read as they stand although the Settings page's rules would not take them: a calibration
// outside 0.000001 .. 1.999999, a field separator that is not one ASCII character. What the
// device holds goes back to it unchanged, so such a value is shown, saved and written as read,
// and named, until the user edits it; the user's own edits still meet the rules.
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigurationCompare.h"
#include "config/ConfigurationDump.h"
#include "config/DeviceConfiguration.h"

namespace tv {

inline constexpr std::string_view OutsideRulesHeading =
    "These values were read as they stand, although the Settings page's rules would not take them";

struct OutsideRule {
    SettingId id;
    std::string value;  // as it stands
    std::string rule;   // what the page takes: "0.000001 .. 1.999999", "one ASCII character"
    bool operator==(const OutsideRule&) const = default;
};

// Whether the page's rule for a setting of this kind takes `value` as it stands; settings without
// such a rule always do.
bool WithinPageRules(SettingKind kind, std::string_view value);
// What the rule of a setting of this kind takes, in words; "" for one without a rule.
std::string_view PageRuleText(SettingKind kind);

// The values outside the rules, in the order of the file's lines: of a configuration, or of what a
// read sets.
std::vector<OutsideRule> OutsidePageRules(const DeviceConfiguration& config);
std::vector<OutsideRule> OutsidePageRules(const ParsedConfigurationDump& parsed);

// One line each, CR LF between them: "Speed calibration: 2.500000 (the page takes 0.000001 ..
// 1.999999)"; "" for none. Values are shown as ShownConfigurationText shows them.
std::string OutsideRulesList(const std::vector<OutsideRule>& values);

}  // namespace tv
