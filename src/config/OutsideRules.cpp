/*
 * Finds the calibration and separator values that the page's own editing rules would refuse, and
 * words them for a message. Both OutsidePageRules overloads hand each value to Check, which asks
 * WithinPageRules and records a failure with its text from PageRuleText; OutsideRulesList then
 * joins the records. Values are only reported, never altered.
 */
#include "config/OutsideRules.h"

#include <optional>

#include "config/EditingRules.h"

namespace tv {

namespace {

// A nullopt, a value the parsed text did not set, is skipped; a plain string from a
// DeviceConfiguration is always tested.
void Check(std::vector<OutsideRule>& found, SettingKind kind,
           const std::optional<std::string>& value)
{
    if (value && !WithinPageRules(kind, *value))
        found.push_back({{kind}, *value, std::string(PageRuleText(kind))});
}

}  // namespace

bool WithinPageRules(SettingKind kind, std::string_view value)
{
    switch (kind) {
    case SettingKind::SpeedCalibration:
    case SettingKind::FuelCalibration: {
        const RuleTextResult rule = CalibrationRule(value);
        // Only a refusal counts: "0.5" passes although the rule would rewrite it as "0.500000".
        return !rule.message;
    }
    case SettingKind::Separator: {
        const RuleTextResult rule = SeparatorRule(value);
        // The comparison catches the empty separator, which the rule turns into "," without a
        // message.
        return !rule.message && rule.text == value;
    }
    // Kinds without a rule here always pass, so Check never asks for their empty rule text.
    default: return true;
    }
}

std::string_view PageRuleText(SettingKind kind)
{
    switch (kind) {
    case SettingKind::SpeedCalibration:
    case SettingKind::FuelCalibration: return "0.000001 .. 1.999999";
    case SettingKind::Separator: return "one ASCII character";
    default: return "";
    }
}

std::vector<OutsideRule> OutsidePageRules(const DeviceConfiguration& config)
{
    std::vector<OutsideRule> found;
    Check(found, SettingKind::SpeedCalibration, config.speedCalibration);
    Check(found, SettingKind::FuelCalibration, config.fuelCalibration);
    Check(found, SettingKind::Separator, config.separator);
    return found;
}

std::vector<OutsideRule> OutsidePageRules(const ParsedConfigurationDump& parsed)
{
    std::vector<OutsideRule> found;
    Check(found, SettingKind::SpeedCalibration, parsed.speedCalibration);
    Check(found, SettingKind::FuelCalibration, parsed.fuelCalibration);
    Check(found, SettingKind::Separator, parsed.separator);
    return found;
}

std::string OutsideRulesList(const std::vector<OutsideRule>& values)
{
    std::string list;
    for (const OutsideRule& value : values) {
        // CR LF goes between entries only, so no findings give an empty string.
        if (!list.empty())
            list += "\r\n";
        list += SettingName(value.id) + ": " + ShownConfigurationText(value.value) +
                " (the page takes " + value.rule + ")";
    }
    return list;
}

}  // namespace tv
