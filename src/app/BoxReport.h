#pragma once
// An operation's report shown the way the pages show it: messages in the program's message box
// (a plain one for the plain kind), questions with OK and Cancel. The log and progress are
// dropped; a page that shows them reports through its own class.
#include "ops/OperationReport.h"
#include "ops/OperationResult.h"

class QWidget;

namespace tv {

class BoxReport : public OperationReport {
public:
    explicit BoxReport(QWidget* owner) : owner_(owner) {}
    void Log(std::string_view) override {}
    void Progress(std::int64_t, std::int64_t) override {}
    bool Ask(std::string_view question) override;
    void Message(std::string_view text, ReportKind kind) override;

private:
    QWidget* owner_;
};

// The result's message in the program's box of its kind; nothing when it has none.
void ShowResult(QWidget* owner, const OperationResult& result);

}  // namespace tv
