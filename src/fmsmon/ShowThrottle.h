#pragma once
// For what people read a few times a second but which may change with every chunk of output:
// a change is shown at once when the last showing is a quiet interval ago, else once at its end.
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <utility>

namespace tv {

class ShowThrottle {
public:
    ShowThrottle(int intervalMs, std::function<void()> show)
        : intervalMs_(intervalMs), show_(std::move(show))
    {
        later_.setSingleShot(true);
        QObject::connect(&later_, &QTimer::timeout, [this] { show_(); });
    }
    ShowThrottle(const ShowThrottle&) = delete;
    ShowThrottle& operator=(const ShowThrottle&) = delete;

    void Changed()
    {
        if (!shown_.isValid() || shown_.hasExpired(intervalMs_))
            show_();
        else if (!later_.isActive())
            later_.start(static_cast<int>(intervalMs_ - shown_.elapsed()));
    }
    // It has just been shown (or painted): the interval starts now.
    void Shown()
    {
        later_.stop();
        shown_.start();
    }
    // Nothing waits to be shown, and the next change is shown at once.
    void Reset()
    {
        later_.stop();
        shown_.invalidate();
    }

private:
    int intervalMs_;
    std::function<void()> show_;
    QElapsedTimer shown_;
    QTimer later_;
};

}  // namespace tv
