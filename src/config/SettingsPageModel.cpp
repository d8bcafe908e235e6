#include "config/SettingsPageModel.h"

#include "config/EditingRules.h"

namespace tv {

namespace {

// Frames count from 1 and arrays from 0, so frame 10 is slot 9. A k of 0 would wrap to a huge
// index.
std::size_t Index(int k)
{
    return static_cast<std::size_t>(k - 1);
}

}  // namespace

void SetFrameChecked(DeviceConfiguration& config, int k, bool checked)
{
    if (config.frameEnabled[Index(k)] == checked)
        return;
    config.frameEnabled[Index(k)] = checked;
    // Frames 1 and 2 are each given the other's tick: k = 1 reads slot 1, k = 2 reads slot 0.
    const bool other = k == 1 ? config.frameEnabled[1] : config.frameEnabled[0];
    // The mask group's state follows from the boxes (FrameMaskGroupEnabled).
    SetRepeatTimeText(config, k,
                      FrameRule(k, checked, config.repeatTime[Index(k)], other).repeatTime);
}

void SetRepeatTimeText(DeviceConfiguration& config, int k, std::string text)
{
    if (config.repeatTime[Index(k)] == text)
        return;
    config.repeatTime[Index(k)] = std::move(text);
    if (k == 10) {
        const Edit10ChangeResult change = Edit10Change(config.repeatTime[Index(k)]);
        // A corrected text re-enters this function and is checked again; an unchanged one returns
        // at the equality test. The tick from the first result is still applied afterwards.
        SetRepeatTimeText(config, 10, change.text);
        if (change.tick)
            SetFrameChecked(config, 10, true);
    }
}

void RepeatTimeEditingDone(DeviceConfiguration& config, int k)
{
    const RepeatTimeRuleResult rule = RepeatTimeRule(config.repeatTime[Index(k)]);
    SetRepeatTimeText(config, k, rule.text);
    SetFrameChecked(config, k, rule.ticked);
}

void StartDelayEditingDone(DeviceConfiguration& config, int k)
{
    config.startDelay[Index(k)] = StartDelayRule(config.startDelay[Index(k)]);
}

// Frame 1 is finished first, so a change of frame 2's tick sees frame 1's new state.
void RunCheckGroup1Click(DeviceConfiguration& config)
{
    RepeatTimeEditingDone(config, 1);
    RepeatTimeEditingDone(config, 2);
}

void RunDefaultConfiguration(DeviceConfiguration& config)
{
    // The text goes in before the tick, so the frame rule works on "2" and not on the previous
    // text.
    SetRepeatTimeText(config, 1, "2");
    SetFrameChecked(config, 1, true);
    for (int k = 2; k <= FrameCount; ++k) {
        SetRepeatTimeText(config, k, "0");
        SetFrameChecked(config, k, false);
    }
    // Steps 3 to 6 set plain values; their texts are already canonical.
    const DeviceConfiguration defaults = DefaultConfiguration();
    // Copied field by field, because assigning the whole struct would overwrite the ticks and
    // texts the rules have just settled.
    config.startDelay = defaults.startDelay;
    config.canRateIndex = defaults.canRateIndex;
    config.uartRateIndex = defaults.uartRateIndex;
    config.handshake = defaults.handshake;
    config.autoBaud = defaults.autoBaud;
    config.separator = defaults.separator;
    config.prefix = defaults.prefix;
    config.suffix = defaults.suffix;
    config.speedCalibration = defaults.speedCalibration;
    config.fuelCalibration = defaults.fuelCalibration;
    config.version = defaults.version;
    config.mask = defaults.mask;
}

void ApplyConfigurationDump(const ParsedConfigurationDump& parsed, DeviceConfiguration& config)
{
    if (parsed.version)
        config.version = *parsed.version;
    if (parsed.handshake)
        config.handshake = *parsed.handshake;
    if (parsed.uartRateIndex)
        config.uartRateIndex = *parsed.uartRateIndex;
    if (parsed.autoBaud)
        config.autoBaud = *parsed.autoBaud;
    if (parsed.canRateIndex)
        config.canRateIndex = *parsed.canRateIndex;
    for (int k = 1; k <= FrameCount; ++k) {
        if (parsed.repeatTimes[Index(k)])
            SetRepeatTimeText(config, k, *parsed.repeatTimes[Index(k)]);
    }
    for (int k = 1; k <= FrameCount; ++k) {
        if (parsed.startDelays[Index(k)])
            config.startDelay[Index(k)] = *parsed.startDelays[Index(k)];
    }
    if (parsed.maskBits)
        config.mask = *parsed.maskBits;
    if (parsed.speedCalibration)
        config.speedCalibration = *parsed.speedCalibration;
    if (parsed.fuelCalibration)
        config.fuelCalibration = *parsed.fuelCalibration;
    if (parsed.separator)
        config.separator = *parsed.separator;
    if (parsed.prefix)
        config.prefix = *parsed.prefix;
    if (parsed.suffix)
        config.suffix = *parsed.suffix;
    for (int k = 1; k <= FrameCount; ++k) {
        if (const auto enabled = FrameEnabledFromRepeatTime(config.repeatTime[Index(k)]))
            SetFrameChecked(config, k, *enabled);
    }
}

}  // namespace tv
