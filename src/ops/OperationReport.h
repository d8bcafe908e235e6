#pragma once
// How a device operation tells what happens: the pages show it in their controls and boxes,
// tarnivolator-cli prints it. The operation owns the bytes and the timing; the report only shows.
#include <cstdint>
#include <string_view>

namespace tv {

enum class ReportKind { Error, Warning, Information, Plain };

class OperationReport {
public:
    virtual ~OperationReport() = default;
    // A line of the operation's log, without a time stamp.
    virtual void Log(std::string_view line) = 0;
    // `done` of `total` steps; 0 before the first.
    virtual void Progress(std::int64_t done, std::int64_t total) = 0;
    // A question with two answers: true for OK or Yes.
    virtual bool Ask(std::string_view question) = 0;
    virtual void Message(std::string_view text, ReportKind kind) = 0;
};

}  // namespace tv
