#pragma once
// Mouse input queued the way the window system queues it: a click's press and release both wait
// in the queue before the press is handled, as they do whenever a handler takes a moment. QTest
// hands each event over at once, so it cannot show what a handler that lets events run in its
// middle does to the release that follows.
#include <QEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

// The one call of Qt Gui's window-system queue that the tests need (a private interface, with no
// public header; this declaration matches Qt 6's own).
class QWindowSystemInterface {
public:
    class AsynchronousDelivery;
    template <typename Delivery>
    static bool handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                 Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                 Qt::KeyboardModifiers mods, Qt::MouseEventSource source);
};

namespace tv::test {

// Queues a left click at the centre of `widget`; nothing is handled until events are processed.
inline void QueueClick(QWidget* widget)
{
    QWidget* top = widget->window();
    const QPoint centre = widget->rect().center();
    const QPointF local = widget->mapTo(top, centre);
    const QPointF global = widget->mapToGlobal(centre);
    using Queue = QWindowSystemInterface;
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
        top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
        QEvent::MouseButtonPress, Qt::NoModifier, Qt::MouseEventNotSynthesized);
    Queue::handleMouseEvent<Queue::AsynchronousDelivery>(
        top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
        QEvent::MouseButtonRelease, Qt::NoModifier, Qt::MouseEventNotSynthesized);
}

}  // namespace tv::test
