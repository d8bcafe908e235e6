#pragma once
// Reads the device's commands out of the bytes it hears: a command starts with "#" and ends with
// CR or LF. Garbage before the "#", half commands and bytes split anywhere are taken in stride.
#include <string>
#include <string_view>

namespace tv::sim {

struct Command {
    std::string name;       // without "#", up to the first comma ("CFG", "sbaud", "T3")
    std::string arguments;  // after the first comma
    bool hasArguments = false;
};

// The command names the device knows.
bool KnownCommand(std::string_view name);

class CommandReader {
public:
    // Takes bytes up to the end of the first complete command and returns true with it; false when
    // the bytes held no complete command (they are all taken and kept).
    bool Next(std::string_view& bytes, Command& command);
    void Clear() { line_.clear(); }

    // A line that grows past this without an end keeps only its newest bytes.
    static constexpr std::size_t MaxLine = 512;

private:
    std::string line_;
};

// A line's command: from the last "#" that starts a known command name; false when none does.
bool ParseCommandLine(std::string_view line, Command& command);

}  // namespace tv::sim
