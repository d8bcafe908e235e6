#include "link/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace tv {

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int Delay(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    ProcessMessages();
    if (elapsed.elapsed() < ms) {
        // A timer of our own guarantees a wake-up at the deadline; any other event wakes us sooner.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = ms - elapsed.elapsed(); left > 0; left = ms - elapsed.elapsed()) {
            wake.start(static_cast<int>(left));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    return static_cast<int>(elapsed.elapsed());
}

}  // namespace tv
