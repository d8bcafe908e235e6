#include "link/SerialPortBackend.h"

#include <cerrno>
#include <cstring>

#include "link/ComPort.h"
#include "link/Platform.h"

namespace tv {

SerialPortBackend::SerialPortBackend(QObject* parent) : PortBackend(parent)
{
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPortBackend::OnError);
}

bool SerialPortBackend::NodeRefused() const
{
    const QString name = port_.portName();
    const QString path = name.startsWith(u'/') ? name : QStringLiteral("/dev/") + name;
    return NodeRefusesUser(path.toLocal8Bit().toStdString());
}

bool SerialPortBackend::Open(const QString& location, QString& error)
{
    port_.setPortName(location);
    errno = 0;
    if (port_.open(QIODevice::ReadWrite))
        return true;
    const int openErrno = errno;
    error = OpenFailureReason(port_.error(), port_.errorString(), NodeRefused(),
                              openErrno ? QString::fromLocal8Bit(std::strerror(openErrno))
                                        : QString());
    port_.clearError();
    return false;
}

void SerialPortBackend::Close()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

void SerialPortBackend::ApplyLineSettings(int baud, bool hardwareFlow)
{
    port_.setBaudRate(baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(hardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    // Not every port has modem lines (a pseudo-terminal has none); failing to drop them is harmless.
    port_.setDataTerminalReady(false);
    if (!hardwareFlow)
        port_.setRequestToSend(false);
    port_.clearError();
}

void SerialPortBackend::Clear(bool input, bool output)
{
    if (input && output)
        port_.clear(QSerialPort::AllDirections);
    else if (input)
        port_.clear(QSerialPort::Input);
    else if (output)
        port_.clear(QSerialPort::Output);
}

void SerialPortBackend::Write(const char* data, qint64 size)
{
    port_.write(data, size);
    port_.flush();
}

qint64 SerialPortBackend::UnsentBytes()
{
    if (port_.bytesToWrite() > 0)
        port_.flush();
    return port_.bytesToWrite() + DriverQueuedOutput(port_.handle());
}

void SerialPortBackend::OnError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError &&
        error != QSerialPort::ResourceError)
        return;
    if (!port_.isOpen())
        return;
    // A full output queue (a line far slower than the writes) is no lost port: the bytes stay in
    // the port's buffer and go out as the line takes them.
    const QString reason = port_.errorString();
    if (error != QSerialPort::ReadError && LineStillThere(port_.handle()) &&
        (reason == qt_error_string(EAGAIN) || reason == qt_error_string(EWOULDBLOCK))) {
        port_.clearError();
        return;
    }
    Q_EMIT Failed(reason);
}

}  // namespace tv
