/*
 * Shows the program's messages and returns the button chosen. The four public functions that show
 * one differ only in the source, kind and buttons they put in a Message; all go through Show,
 * which first moves the cover aside, then lets a responder answer if one is set, and otherwise
 * runs a modal box. The responder and the cover are file-wide pointers set from outside, and
 * either may be null.
 */
#include "app/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "app/Windows.h"

namespace tv {

namespace {

MessageResponder* responder = nullptr;
BoxCover* cover = nullptr;

// Boxes narrower than this show the program's title elided.
constexpr int MinimumBoxWidth = 340;

// Holds the cover aside for its own lifetime, so every return from Show, and an exception, puts it
// back.
class CoverAside {
public:
    CoverAside()
    {
        if (cover)
            cover->StepAside();
    }
    ~CoverAside()
    {
        if (cover)
            cover->StepBack();
    }
    // A copy would step the cover back twice.
    CoverAside(const CoverAside&) = delete;
    CoverAside& operator=(const CoverAside&) = delete;
};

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
    // Comes before the responder test, so an answered message moves the cover just as a shown one
    // does.
    CoverAside aside;
    if (responder)
        return responder->Answer(owner, message);

    // Owned by no window: a box owned by a window that an exchange holds disabled would be
    // disabled with it. It stays above its owner's window and keeps the others waiting.
    QWidget* ownerWindow = owner ? owner->window() : QApplication::activeWindow();
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    StackAbove(&box, ownerWindow);
    box.setIcon(IconOf(message.kind));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(message.text);
    switch (message.buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    // An empty row of fixed width widens the box, since QMessageBox sets its own size from its
    // layout. If the layout is not a grid, the box keeps its usual width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(MinimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Whatever is not Ok, Yes or No comes back as Cancel.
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

void SetBoxCover(BoxCover* c)
{
    cover = c;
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
