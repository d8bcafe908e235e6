#include "sim/CommandReader.h"

namespace tv::sim {

namespace {

constexpr std::string_view Names[] = {"CFG",  "FMS",  "LOG",  "RESET", "SAVE",  "sbaud",
                                      "cbaud", "sint", "soff", "mask",  "calib", "spt",
                                      "pfx",  "sfx",  "T2",   "T3",    "clrmem"};

}  // namespace

bool KnownCommand(std::string_view name)
{
    for (std::string_view known : Names)
        if (known == name)
            return true;
    return false;
}

bool ParseCommandLine(std::string_view line, Command& command)
{
    // The newest "#" that starts a known command wins, so that a command abandoned half-way
    // does not swallow the next one; a "#" inside an argument that starts no command name
    // stays part of it.
    for (std::size_t at = line.rfind('#'); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : line.rfind('#', at - 1)) {
        const std::string_view text = line.substr(at + 1);
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        if (!KnownCommand(name))
            continue;
        command.name = std::string(name);
        command.hasArguments = comma != std::string_view::npos;
        command.arguments = command.hasArguments ? std::string(text.substr(comma + 1)) : "";
        return true;
    }
    return false;
}

bool CommandReader::Next(std::string_view& bytes, Command& command)
{
    while (!bytes.empty()) {
        const char c = bytes.front();
        bytes.remove_prefix(1);
        if (c == '\r' || c == '\n') {
            const bool found = ParseCommandLine(line_, command);
            line_.clear();
            if (found)
                return true;
            continue;
        }
        line_ += c;
        if (line_.size() > MaxLine)
            line_.erase(0, line_.size() - MaxLine / 2);
    }
    return false;
}

}  // namespace tv::sim
