#include "fmsmon/StoredData.h"

#include <algorithm>

namespace tv {

std::string OdometerCommand(std::string_view odometerText)
{
    std::string command = "#T2,";
    command += odometerText;
    command += "\r\n";
    return command;
}

std::string T3WriteCommand(const T3Values& values)
{
    std::string command = "#T3,";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            command += ',';
        command += values[i];
    }
    command += "\r\n";
    return command;
}

std::optional<std::size_t> FindT3AnswerLine(const std::vector<std::string>& lines)
{
    const std::size_t searched = std::min(lines.size(), T3AnswerSearchLines);
    for (std::size_t i = lines.size(); i > lines.size() - searched; --i) {
        if (lines[i - 1].find("T3,") != std::string::npos)
            return i - 1;
    }
    return std::nullopt;
}

T3Answer ParseT3Answer(std::string_view line)
{
    T3Answer answer;
    std::size_t comma = line.find(',');
    while (comma != std::string_view::npos && answer.found < T3FieldCount) {
        const std::size_t next = line.find(',', comma + 1);
        if (next == std::string_view::npos)
            break;
        answer.fields[answer.found++] = std::string(line.substr(comma + 1, next - comma - 1));
        comma = next;
    }
    return answer;
}

}  // namespace tv
