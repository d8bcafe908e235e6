/*
 * Carries a port's bytes to and from a DeviceLine. The callback given to the line's Open runs on
 * the device's thread and only queues TakeArrived, which later moves the line's bytes into
 * received_, where Read finds them. The callback touches no member but the atomic notified_; the
 * rest belongs to the port's own thread.
 */
#include "link/InProcessPort.h"

#include <QMetaObject>

#include "link/ComPort.h"
#include "link/DeviceLine.h"

namespace tv {

InProcessPort::InProcessPort(QObject* parent) : PortBackend(parent) {}

InProcessPort::~InProcessPort()
{
    // The line holds a callback that captures `this`, so it has to be closed before the members
    // go.
    Close();
}

bool InProcessPort::Serves(const QString& location)
{
    return DeviceLine::Find(location.toStdString()) != nullptr;
}

bool InProcessPort::Open(const QString& location, QString& error)
{
    std::shared_ptr<DeviceLine> line = DeviceLine::Find(location.toStdString());
    if (!line) {
        error = OpenFailureReason(QSerialPort::DeviceNotFoundError, {}, false, {});
        return false;
    }
    // Cleared before the line can call wake: left true, it would keep wake from posting anything.
    notified_ = false;
    // Runs on the device's thread: one queued notification at a time, however often bytes come.
    const auto wake = [this] {
        // exchange gives the old value, so three wakes before TakeArrived runs post a single call.
        if (!notified_.exchange(true))
            QMetaObject::invokeMethod(this, &InProcessPort::TakeArrived, Qt::QueuedConnection);
    };
    switch (line->Open(wake)) {
    case DeviceLine::OpenResult::Opened:
        break;
    case DeviceLine::OpenResult::Unplugged:
        error = OpenFailureReason(QSerialPort::DeviceNotFoundError, {}, false, {});
        return false;
    case DeviceLine::OpenResult::Busy:
        error = OpenFailureReason(QSerialPort::OpenError, {}, false, {});
        return false;
    }
    line_ = std::move(line);
    received_.clear();
    failed_ = false;
    return true;
}

void InProcessPort::Close()
{
    if (!line_)
        return;
    // After this no wake runs; a notification already posted finds the port closed.
    line_->Close();
    line_.reset();
    received_.clear();
}

void InProcessPort::ApplyLineSettings(int baud, bool hardwareFlow)
{
    (void)hardwareFlow;
    SetBaudRate(baud);
}

void InProcessPort::SetBaudRate(int baud)
{
    if (line_)
        line_->SetSpeed(baud);
}

void InProcessPort::Clear(bool input, bool output)
{
    if (!line_)
        return;
    if (input) {
        // Input waits in two places; dropping received_ alone would let the line's older bytes in
        // with the next TakeArrived.
        received_.clear();
        line_->DropUnread();
    }
    if (output)
        line_->DropUnsent();
}

void InProcessPort::Write(const char* data, qint64 size)
{
    if (line_ && size > 0)
        line_->Write(std::string_view(data, static_cast<std::size_t>(size)));
}

QByteArray InProcessPort::Read(qint64 maxBytes)
{
    const QByteArray taken = received_.left(maxBytes);
    received_.remove(0, taken.size());
    return taken;
}

qint64 InProcessPort::UnsentBytes()
{
    return line_ ? static_cast<qint64>(line_->Unsent()) : 0;
}

void InProcessPort::TakeArrived()
{
    // Cleared before Take, so that bytes arriving during or after it post a new notification.
    // Cleared afterwards, they could lie in the line unannounced.
    notified_ = false;
    if (!line_)
        return;
    const std::string arrived = line_->Take();
    received_.append(arrived.data(), static_cast<qsizetype>(arrived.size()));
    // The last bytes are already in received_ when Failed goes out, once per opening. The signal
    // comes last because a handler may close the port and so reset line_.
    if (line_->Unplugged() && !failed_) {
        failed_ = true;
        Q_EMIT Failed(QStringLiteral("The simulated device is gone"));
    }
}

}  // namespace tv
