#include "app/Windows.h"

#include <QGuiApplication>
#include <QScreen>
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
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}

void StackAbove(QWidget* window, QWidget* owner)
{
    if (!owner)
        return;
    window->winId();
    owner->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

}  // namespace tv
