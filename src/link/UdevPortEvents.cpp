#include "link/UdevPortEvents.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace tv {

UdevPortEvents::UdevPortEvents(QObject* parent) : PortEvents(parent)
{
    udev_ = udev_new();
    if (!udev_)
        return;
    // Events after udev has made the device node, so that a rescan can open it.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0)
        return;
    const int fd = udev_monitor_get_fd(monitor_);
    if (fd < 0)
        return;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &UdevPortEvents::Receive);
}

UdevPortEvents::~UdevPortEvents()
{
    delete notifier_;
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void UdevPortEvents::Receive()
{
    // The socket does not block: take every queued event, then announce them as one.
    bool any = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        any = true;
    }
    if (any)
        Q_EMIT PortsChanged();
}

}  // namespace tv
