#pragma once
// udev's announcements of the "tty" subsystem, read as they come through the event loop.
#include "link/PortEvents.h"

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace tv {

class UdevPortEvents : public PortEvents {
    Q_OBJECT
public:
    explicit UdevPortEvents(QObject* parent = nullptr);
    ~UdevPortEvents() override;

    // False when udev could not be reached (no netlink socket in this sandbox, say).
    bool Listening() const { return notifier_ != nullptr; }

private:
    void Receive();

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tv
