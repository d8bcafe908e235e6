// The application's answers to the commands it reads in FMS Mode and Configuration Mode.
#include "sim/OrvexDevice.h"

namespace tv::sim {

namespace {

constexpr std::string_view ErrorReply = "Error\r\n";

}  // namespace

// The names are tried in turn, and a name that matches none of them gets no answer at all. A
// branch may change mode_, which Dispatch looks at again before it reads the bytes that follow.
void OrvexDevice::Execute(const Command& command, Clock::time_point now)
{
    const std::string& name = command.name;
    ConfigCommand which;
    if (name == "CFG") {
        // A second CFG in Configuration Mode keeps the unsaved changes, and its dump shows them;
        // coming from FMS Mode starts again from stored_.
        if (mode_ != DeviceMode::Configuration)
            pending_ = stored_;
        mode_ = DeviceMode::Configuration;
        SendDump(now);
    } else if (name == "FMS") {
        mode_ = DeviceMode::Fms;
        Send("FMS Mode\r\n", now);
        StartFms(now);
    } else if (name == "LOG") {
        EnterLog(now);
    } else if (name == "RESET") {
        Restart(now);
    } else if (name == "SAVE") {
        // Outside Configuration Mode this does nothing and sends no error. A saved uartRate
        // reaches the line only at the next StartApplication.
        if (mode_ == DeviceMode::Configuration)
            stored_ = pending_;
    } else if (ClassifyConfigCommand(name, command.arguments, which)) {
        ExecuteConfig(which, command, now);
    } else if (name == "T2") {
        if (!command.hasArguments || !SetT2Totals(data_, command.arguments))
            Send(ErrorReply, now);
    } else if (name == "clrmem") {
        ClearTotals(data_);
    } else if (name == "T3") {
        if (!command.hasArguments)
            Send(stored_.prefix + ThresholdLine(data_) + stored_.suffix, now);
        else if (!SetThresholds(data_, command.arguments))
            Send(ErrorReply, now);
    }
}

// Accepted commands are answered with silence: only "Error" means anything to the program.
void OrvexDevice::ExecuteConfig(ConfigCommand which, const Command& command, Clock::time_point now)
{
    const auto& reject = options_.reject;
    // Rejecting Sbaud also refuses the long form, while rejecting SbaudLong leaves the short one
    // working.
    const bool refused =
        reject.count(which) > 0 ||
        (which == ConfigCommand::SbaudLong && reject.count(ConfigCommand::Sbaud) > 0);
    // ApplyConfigCommand stands last so that a command refused earlier never touches pending_.
    if (mode_ != DeviceMode::Configuration || refused ||
        !ApplyConfigCommand(pending_, which, command.arguments))
        Send(ErrorReply, now);
}

}  // namespace tv::sim
