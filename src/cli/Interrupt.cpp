#include "cli/Interrupt.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "app/Platform.h"
#include "link/OperationRunner.h"

namespace tv::cli {

namespace {

bool caught = false;
std::atomic<bool> requested{false};
const char* interruptNote = nullptr;
std::function<void()> interruptAction;

// The living StopOnInterrupt objects: their threads' contexts and their stops.
struct Stopper {
    QObject* context;
    std::function<void()> stop;
};
std::mutex stoppersMutex;
std::vector<Stopper> stoppers;

void StopEveryOperation()
{
    std::vector<std::function<void()>> here;
    {
        std::lock_guard<std::mutex> lock(stoppersMutex);
        for (const Stopper& stopper : stoppers) {
            if (stopper.context->thread() == QThread::currentThread())
                here.push_back(stopper.stop);
            else  // the stopper is removed, under this lock, before its context goes
                QMetaObject::invokeMethod(stopper.context, stopper.stop, Qt::QueuedConnection);
        }
    }
    for (const std::function<void()>& stop : here)
        stop();
}

extern "C" void OnSignal(int)
{
    requested = true;
    WakeFromSignal();
}

// On the application's thread, after each request.
void Interrupted()
{
    DrainWakePipe();
    if (interruptNote) {
        std::fputs(interruptNote, stderr);
        std::fputs("\n", stderr);
    }
    if (std::function<void()> action = interruptAction)
        action();
    StopEveryOperation();
}

// From the thread that heard the request, where there is no self-pipe.
void PostInterrupted()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), Interrupted, Qt::QueuedConnection);
}

}  // namespace

void CatchInterrupts()
{
    if (caught)
        return;
    const int wakeFd = OpenWakePipe();
    if (wakeFd < 0 && !WakeThrough(PostInterrupted))
        return;
    caught = true;
    if (wakeFd >= 0) {
        auto* notifier =
            new QSocketNotifier(wakeFd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, Interrupted);
    }
    // A closed terminal hangs up, and a reader that stops early (`log | head`) closes the pipe:
    // the command still ends as Ctrl-C ends it, and its writes to the closed pipe fail quietly.
    CatchEndSignals(OnSignal, {EndSignal::Interrupt, EndSignal::Terminate, EndSignal::HangUp,
                               EndSignal::BrokenPipe});
}

void SetInterruptNote(const char* note)
{
    interruptNote = note;
}

void SetInterruptAction(std::function<void()> action)
{
    interruptAction = std::move(action);
}

StopOnInterrupt::StopOnInterrupt(OperationRunner& runner)
    : context_(std::make_unique<QObject>()), stop_([&runner] { runner.RequestStop(); })
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        CatchInterrupts();
    {
        std::lock_guard<std::mutex> lock(stoppersMutex);
        stoppers.push_back({context_.get(), stop_});
    }
    // The operation begins after this; its first wait takes the stop.
    if (InterruptRequested())
        QMetaObject::invokeMethod(context_.get(), stop_, Qt::QueuedConnection);
}

StopOnInterrupt::~StopOnInterrupt()
{
    std::lock_guard<std::mutex> lock(stoppersMutex);
    std::erase_if(stoppers,
                  [this](const Stopper& stopper) { return stopper.context == context_.get(); });
}

bool InterruptRequested()
{
    return requested;
}

}  // namespace tv::cli
