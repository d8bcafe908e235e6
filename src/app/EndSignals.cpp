#include "app/EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include "app/Platform.h"
#include "app/TForm1.h"

namespace tv {

namespace {

constexpr std::initializer_list<EndSignal> WindowEndSignals = {
    EndSignal::Interrupt, EndSignal::Terminate, EndSignal::HangUp};

extern "C" void OnEndSignal(int)
{
    WakeFromSignal();
}

// The handler only writes a byte to the self-pipe; the window hears of it here, on its own thread.
class SignalWatch : public QObject {
public:
    SignalWatch(int wakeFd, TForm1& form1)
        : QObject(&form1), notifier_(wakeFd, QSocketNotifier::Read, this)
    {
        connect(&notifier_, &QSocketNotifier::activated, &form1, [&form1] {
            DrainWakePipe();
            form1.EndProgram();
        });
    }
    ~SignalWatch() override
    {
        ReleaseEndSignals(WindowEndSignals);
        // Not a request to a window that comes later.
        DrainWakePipe();
    }

private:
    QSocketNotifier notifier_;
};

}  // namespace

void HoldEndSignals()
{
    if (OpenWakePipe() >= 0)
        CatchEndSignals(OnEndSignal, WindowEndSignals);
}

void EndOnSignals(TForm1& form1)
{
    const int wakeFd = OpenWakePipe();
    if (wakeFd < 0)
        return;
    HoldEndSignals();
    new SignalWatch(wakeFd, form1);
}

}  // namespace tv
