#pragma once
// An operation's report printed: log lines and results on standard output; errors, warnings
// and questions on standard error (an error as one "error:" line); progress as a bar on standard
// error when it is a terminal.
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "ops/OperationReport.h"

namespace tv::cli {

class ConsoleReport : public OperationReport {
public:
    explicit ConsoleReport(const Console& console) : console_(console) {}
    ~ConsoleReport() override;

    void Log(std::string_view line) override;
    void Progress(std::int64_t done, std::int64_t total) override;
    // Asked on the terminal when standard input is one; otherwise the answer is no.
    bool Ask(std::string_view question) override;
    void Message(std::string_view text, ReportKind kind) override;

    // Error messages are kept instead of printed, for a command that words its own error line.
    bool keepErrors = false;
    std::vector<std::string> errors;

private:
    void EndBar();

    const Console& console_;
    bool barShown_ = false;
};

}  // namespace tv::cli
