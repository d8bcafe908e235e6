#pragma once
// The Settings page's controls and the rules their changes run, over a DeviceConfiguration. The
// page itself runs the same chains through its control events; this is their reference, used to
// apply a read configuration where no page exists and to test the chains.
//
// As with the controls, setting a value equal to the current one runs no rule, and setting a text
// never runs an editing-done rule.
#include "config/ConfigurationDump.h"
#include "config/DeviceConfiguration.h"

namespace tv {

// CheckBox k := checked (k = 1 … 10); a change runs the frame rule.
void SetFrameChecked(DeviceConfiguration& config, int k, bool checked);
// Edit k := text (k = 1 … 10); a change of Edit10 runs Edit10Change.
void SetRepeatTimeText(DeviceConfiguration& config, int k, std::string text);

// Edit k EditingDone (k = 1 … 10) and Edit (k + 10) EditingDone.
void RepeatTimeEditingDone(DeviceConfiguration& config, int k);
void StartDelayEditingDone(DeviceConfiguration& config, int k);
void RunCheckGroup1Click(DeviceConfiguration& config);
// Button5Click, step by step.
void RunDefaultConfiguration(DeviceConfiguration& config);

// Applies a read configuration in the parser's order, steps 1 to 12.
void ApplyConfigurationDump(const ParsedConfigurationDump& parsed, DeviceConfiguration& config);

}  // namespace tv
