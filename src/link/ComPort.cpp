#include "link/ComPort.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/ioctl.h>
#endif

#include "link/Platform.h"

namespace tv {

QString OpenFailureReason(QSerialPort::SerialPortError error, const QString& systemText,
                          bool nodeRefused, const QString& systemReason, System system)
{
    switch (error) {
    case QSerialPort::PermissionError:
        // Windows refuses a port that another program holds open, its usual cause there.
        if (system == System::Windows)
            return QStringLiteral("Access denied: another program has the port open (close it "
                                  "there first), or this user may not use it.");
        if (nodeRefused)
            return QStringLiteral(
                "Permission denied: this user may not use the port "
                "(on Linux, add the user to the \"dialout\" group and log in again).");
        // The node is usable, so something else failed: the port's lock file on a full disk, say.
        if (systemReason.isEmpty() || systemReason == systemText)
            return systemText + QStringLiteral(".");
        return QStringLiteral("%1 (%2).").arg(systemText, systemReason);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The port does not exist (was the adapter unplugged?).");
    case QSerialPort::OpenError:
        return QStringLiteral("The port is already open.");
    default:
        return systemText;
    }
}

bool ComPort::NodeRefused() const
{
    const QString name = port_.portName();
    const QString path = name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name;
    return NodeRefusesUser(path.toLocal8Bit().toStdString());
}

ComPort::ComPort(QObject* parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::errorOccurred, this, &ComPort::OnError);
}

ComPort::~ComPort()
{
    Close();
}

void ComPort::SetPort(const QString& name, const QString& location)
{
    if (port_.isOpen())
        return;
    name_ = name;
    location_ = location;
}

void ComPort::SetBaudRate(int rate)
{
    baudRate_ = rate;
    if (port_.isOpen())
        port_.setBaudRate(rate);
}

void ComPort::SetHardwareFlowControl(bool on)
{
    hardwareFlow_ = on;
    if (port_.isOpen())
        ApplyLineSettings();
}

void ComPort::ApplyLineSettings()
{
    port_.setBaudRate(baudRate_);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(hardwareFlow_ ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    // Not every port has modem lines (a pseudo-terminal has none); failing to drop them is harmless.
    port_.setDataTerminalReady(false);
    if (!hardwareFlow_)
        port_.setRequestToSend(false);
    port_.clearError();
}

bool ComPort::Open()
{
    if (port_.isOpen())
        return true;
    lastError_.clear();
    losing_ = false;
    lost_ = false;
    port_.setPortName(location_.isEmpty() ? name_ : location_);
    errno = 0;
    if (!port_.open(QIODevice::ReadWrite)) {
        const int openErrno = errno;
        lastError_ = OpenFailureReason(port_.error(), port_.errorString(), NodeRefused(),
                                       openErrno ? QString::fromLocal8Bit(std::strerror(openErrno))
                                                 : QString());
        port_.clearError();
        return false;
    }
    ApplyLineSettings();
    return true;
}

void ComPort::Close()
{
    lost_ = false;
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

void ComPort::Purge()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::AllDirections);
}

void ComPort::PurgeOutput()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::Output);
}

void ComPort::Write(std::string_view bytes)
{
    if (!port_.isOpen() || bytes.empty())
        return;
    port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    port_.flush();
    if (isSignalConnected(QMetaMethod::fromSignal(&ComPort::Written)))
        Q_EMIT Written(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ComPort::Read(int maxBytes)
{
    if (!port_.isOpen() || maxBytes <= 0)
        return {};
    const QByteArray data = port_.read(maxBytes);
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

namespace {

// The other side of the port is still there (no hang-up or error on the descriptor).
bool LineStillThere(qintptr handle)
{
#ifdef Q_OS_UNIX
    pollfd fd{static_cast<int>(handle), POLLOUT, 0};
    return poll(&fd, 1, 0) >= 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
#else
    (void)handle;
    return true;
#endif
}

}  // namespace

qint64 ComPort::UnsentBytes()
{
    if (!port_.isOpen())
        return 0;
    if (port_.bytesToWrite() > 0)
        port_.flush();
    qint64 unsent = port_.bytesToWrite();
#ifdef Q_OS_UNIX
    int queued = 0;
    if (ioctl(static_cast<int>(port_.handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        unsent += queued;
#endif
    return unsent;
}

void ComPort::OnError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    if (!port_.isOpen() || losing_)
        return;
    // A full output queue (a line far slower than the writes) is no lost port: the bytes stay in
    // the port's buffer and go out as the line takes them.
    const QString reason = port_.errorString();
    if (error != QSerialPort::ReadError && LineStillThere(port_.handle()) &&
        (reason == qt_error_string(EAGAIN) || reason == qt_error_string(EWOULDBLOCK))) {
        port_.clearError();
        return;
    }
    // The port repeats this error in a tight loop once its other side is gone: report once, and
    // close outside the port's own signal.
    losing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            Close();
            lost_ = true;
            Q_EMIT Lost(reason);
        },
        Qt::QueuedConnection);
}

}  // namespace tv
