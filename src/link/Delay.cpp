#include "link/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace tv {

namespace {

// Each thread waits in its own event loop (the command line serves several ports at once).
thread_local int waitDepth = 0;

class WaitDepth {
public:
    WaitDepth() { ++waitDepth; }
    ~WaitDepth() { --waitDepth; }
    WaitDepth(const WaitDepth&) = delete;
    WaitDepth& operator=(const WaitDepth&) = delete;
};

}  // namespace

bool InsideWait()
{
    return waitDepth > 0;
}

void ProcessMessages()
{
    WaitDepth depth;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

int Wait(int ms, const std::function<bool()>& stop, QEventLoop::ProcessEventsFlags flags)
{
    QElapsedTimer elapsed;
    elapsed.start();
    {
        WaitDepth depth;
        QCoreApplication::processEvents(flags);
    }
    if (elapsed.elapsed() < ms && !(stop && stop())) {
        WaitDepth depth;
        // A timer of our own guarantees a wake-up at the deadline; any other event wakes us sooner.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = ms - elapsed.elapsed(); left > 0; left = ms - elapsed.elapsed()) {
            wake.start(static_cast<int>(left));
            QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
            if (stop && stop())
                break;
        }
    }
    return static_cast<int>(elapsed.elapsed());
}

}  // namespace

int Delay(int ms)
{
    return Wait(ms, nullptr, QEventLoop::AllEvents);
}

int Delay(int ms, const std::function<bool()>& stop)
{
    return Wait(ms, stop, QEventLoop::AllEvents);
}

int DelayWithoutInput(int ms)
{
    return Wait(ms, nullptr, QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tv
