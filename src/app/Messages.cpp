#include "app/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace tv {

namespace {

MessageResponder* responder = nullptr;

QMessageBox::Icon IconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Confirmation: return QMessageBox::Question;
    case MsgKind::None: break;
    }
    return QMessageBox::NoIcon;
}

MsgResult Show(QWidget* owner, const Message& message)
{
    if (responder)
        return responder->Answer(owner, message);

    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setIcon(IconOf(message.kind));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(message.text);
    switch (message.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    default: return MsgResult::Cancel;
    }
}

}  // namespace

void SetMessageResponder(MessageResponder* r)
{
    responder = r;
}

MsgResult ShowMessageBox(QWidget* owner, const QString& text, MsgKind kind, MsgButtons buttons)
{
    return Show(owner, {MsgSource::MessageBox, text, kind, buttons});
}

MsgResult MessageDlg(QWidget* owner, const QString& text, MsgKind kind, MsgButtons buttons)
{
    return Show(owner, {MsgSource::Dialog, text, kind, buttons});
}

void ShowMessage(QWidget* owner, const QString& text)
{
    Show(owner, {MsgSource::Plain, text, MsgKind::None, MsgButtons::Ok});
}

void ShowErrorReport(const QString& text)
{
    Show(nullptr, {MsgSource::ErrorReport, text, MsgKind::Error, MsgButtons::Ok});
}

}  // namespace tv
