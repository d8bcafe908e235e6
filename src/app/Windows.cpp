/*
 * Places, stacks and blocks windows and builds the progress dialog. HoldDisabled and
 * ReleaseDisabled share a count kept on the window itself, so each hold needs its own release.
 */
#include "app/Windows.h"

#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace tv {

void CentreOn(QWidget* window, const QWidget* owner)
{
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    const QSize size = window->frameGeometry().size();
    // Half the spare width goes to the left: a window 300 wide over an owner 800 wide at x 100
    // lands at 350.
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}

namespace {
const char* HoldsProperty = "tvDisabledHolds";
}

void HoldDisabled(QWidget* window)
{
    if (!window)
        return;
    const int holds = window->property(HoldsProperty).toInt();
    window->setProperty(HoldsProperty, holds + 1);
    window->setEnabled(false);
}

void ReleaseDisabled(QWidget* window)
{
    if (!window)
        return;
    // After two holds the first release leaves 1 and the window disabled, the second leaves 0 and
    // enables it. The floor at zero keeps a surplus release from cancelling a later hold.
    const int holds = window->property(HoldsProperty).toInt() - 1;
    window->setProperty(HoldsProperty, holds > 0 ? holds : 0);
    if (holds <= 0)
        window->setEnabled(true);
}

void StackAbove(QWidget* window, QWidget* owner)
{
    if (!owner)
        return;
    // winId() forces the native window into being; before that windowHandle() can be null, with
    // nothing to link.
    window->winId();
    owner->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

QProgressDialog* NewProgressDialog(QWidget* owner, const QString& objectName, const QString& title,
                                   int minimumWidth)
{
    auto* dialog = new QProgressDialog(owner);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    // By default the dialog resets and hides itself on reaching its maximum.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    dialog->setMinimumWidth(minimumWidth);
    return dialog;
}

}  // namespace tv
