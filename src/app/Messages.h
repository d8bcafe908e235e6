#pragma once
// Every message the program shows goes through here, so that a test can answer it.
#include <QString>

class QWidget;

namespace tv {

enum class MsgKind { None, Warning, Error, Information, Confirmation };
enum class MsgButtons { Ok, OkCancel, YesNo };
// The library's modal results: OK is 1, Yes is 6.
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };
// Which of the program's boxes shows it: ShowMessageBox, the port dialog's message dialog, the
// plain message box, or the report of an error that no handler caught.
enum class MsgSource { MessageBox, Dialog, Plain, ErrorReport };

struct Message {
    MsgSource source;
    QString text;
    MsgKind kind;
    MsgButtons buttons;
};

class MessageResponder {
public:
    virtual ~MessageResponder() = default;
    virtual MsgResult Answer(QWidget* owner, const Message& message) = 0;
};

// nullptr restores the real boxes.
void SetMessageResponder(MessageResponder* responder);

// A window that stays above the others (the wait overlay) and would hide a box: it steps aside
// while a box is open and comes back afterwards, if it is still wanted.
class BoxCover {
public:
    virtual ~BoxCover() = default;
    virtual void StepAside() = 0;
    virtual void StepBack() = 0;
};
void SetBoxCover(BoxCover* cover);

// The program's message box, centred on its owner.
MsgResult ShowMessageBox(QWidget* owner, const QString& text, MsgKind kind, MsgButtons buttons);
// The port dialog's message dialog.
MsgResult MessageDlg(QWidget* owner, const QString& text, MsgKind kind, MsgButtons buttons);
// The plain message box: a text and OK.
void ShowMessage(QWidget* owner, const QString& text);
// An error that no handler caught.
void ShowErrorReport(const QString& text);

}  // namespace tv
