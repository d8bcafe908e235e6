#pragma once
// Adapters plugged in and pulled out, as the system announces them. The port dialog rescans its
// list on each announcement; a test announces its own pseudo-terminals coming and going.
#include <QObject>

namespace tv {

class PortEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A serial port appeared or went away. One plug may bring several in quick succession.
    void PortsChanged();
};

// The system's announcements (udev on Linux, the device-change notification on Windows), owned
// by `parent`; null where the program was built without them or the system refuses them.
PortEvents* SystemPortEvents(QObject* parent);

}  // namespace tv
