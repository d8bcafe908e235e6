#include "link/Delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace tv {

namespace {

int waitDepth = 0;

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

int Delay(int ms)
{
    return Delay(ms, nullptr);
}

int Delay(int ms, const std::function<bool()>& stop)
{
    QElapsedTimer elapsed;
    elapsed.start();
    ProcessMessages();
    if (elapsed.elapsed() < ms && !(stop && stop())) {
        WaitDepth depth;
        // A timer of our own guarantees a wake-up at the deadline; any other event wakes us sooner.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = ms - elapsed.elapsed(); left > 0; left = ms - elapsed.elapsed()) {
            wake.start(static_cast<int>(left));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (stop && stop())
                break;
        }
    }
    return static_cast<int>(elapsed.elapsed());
}

}  // namespace tv
