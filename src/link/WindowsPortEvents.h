#pragma once
// Windows' announcements of serial ports coming and going (WM_DEVICECHANGE for the serial port
// interface), heard by a message-only window on the thread that makes this object, whose event
// loop dispatches them. Not tried on a real Windows machine: Wine sends no such announcements.
#include "link/PortEvents.h"

namespace tv {

class WindowsPortEvents : public PortEvents {
    Q_OBJECT
public:
    explicit WindowsPortEvents(QObject* parent = nullptr);
    ~WindowsPortEvents() override;

    // False when the window or the registration was refused.
    bool Listening() const { return notification_ != nullptr; }

    // From the window's procedure: a port interface arrived or went away.
    void Announce() { Q_EMIT PortsChanged(); }

private:
    void* window_ = nullptr;        // HWND
    void* notification_ = nullptr;  // HDEVNOTIFY
};

}  // namespace tv
