/*
 * Maps an operation's report kinds to the program's message boxes, turning its UTF-8 text into
 * QString on the way; ShowResult uses a temporary BoxReport for that.
 */
#include "app/BoxReport.h"

#include <QString>

#include "app/Messages.h"

namespace tv {

namespace {

QString Text(std::string_view text)
{
    // The size is passed because a string_view need not end in a null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool BoxReport::Ask(std::string_view question)
{
    // Anything but OK, closing the box included, counts as no.
    return ShowMessageBox(owner_, Text(question), MsgKind::Confirmation, MsgButtons::OkCancel) ==
           MsgResult::Ok;
}

void BoxReport::Message(std::string_view text, ReportKind kind)
{
    switch (kind) {
    case ReportKind::Error:
        ShowMessageBox(owner_, Text(text), MsgKind::Error, MsgButtons::Ok);
        break;
    case ReportKind::Warning:
        ShowMessageBox(owner_, Text(text), MsgKind::Warning, MsgButtons::Ok);
        break;
    case ReportKind::Information:
        ShowMessageBox(owner_, Text(text), MsgKind::Information, MsgButtons::Ok);
        break;
    case ReportKind::Plain: ShowMessage(owner_, Text(text)); break;
    }
}

void ShowResult(QWidget* owner, const OperationResult& result)
{
    if (!result.message.empty())
        BoxReport(owner).Message(result.message, result.kind);
}

}  // namespace tv
