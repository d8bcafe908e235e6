#pragma once
// How a device operation ended, one value for every operation: what happened, the words the user
// reads (the window shows them in its box, the command line prints them as its error line) and a
// detail for a log. The failure texts live beside the operations that fail.
#include <string>
#include <string_view>
#include <utility>

#include "ops/OperationReport.h"

namespace tv {

enum class Outcome {
    Done,
    Refused,   // the device answered, and said no (an "Error" reply, a refused page)
    NoAnswer,  // the device stayed silent
    PortLost,
    Stopped,   // the user pressed Stop
    BadInput,  // a file, a value or the program's state ruled the operation out before it began
    Busy,      // another operation was still running; nothing was sent
};

inline constexpr std::string_view BusyMessage = "Another operation is still running.";

struct OperationResult {
    Outcome outcome = Outcome::Done;
    // Empty when there is nothing to tell (a success that says nothing, a lost port whose own
    // message has been shown).
    std::string message;
    ReportKind kind = ReportKind::Error;
    std::string detail;

    bool Ok() const { return outcome == Outcome::Done; }

    static OperationResult Done(std::string message = {}, ReportKind kind = ReportKind::Information)
    {
        return {Outcome::Done, std::move(message), kind, {}};
    }
    static OperationResult Failed(Outcome outcome, std::string_view message,
                                  ReportKind kind = ReportKind::Error, std::string detail = {})
    {
        return {outcome, std::string(message), kind, std::move(detail)};
    }
};

// The value an operation read, alongside how it ended.
template <typename Value>
struct OperationValue {
    OperationResult result;
    Value value{};
};

}  // namespace tv
