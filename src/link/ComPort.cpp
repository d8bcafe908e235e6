/*
 * Puts one of two backends behind a single port object and passes reads, writes and purges to it
 * while it is open. Rate and flow control are kept here, so they outlast a closed port or a change
 * of backend, and Open hands them over again. A failure reported by the backend goes through
 * OnFailed, which closes the port later from the event loop and then emits Lost.
 */
#include "link/ComPort.h"

#include <QMetaMethod>
#include <QMetaObject>

#include "link/InProcessPort.h"
#include "link/SerialPortBackend.h"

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
        // Both texts are given because they differ here: "Permission error" with "No space left on
        // device" becomes "Permission error (No space left on device)."
        return QStringLiteral("%1 (%2).").arg(systemText, systemReason);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The port does not exist (was the adapter unplugged?).");
    case QSerialPort::OpenError:
        return QStringLiteral("The port is already open.");
    default:
        return systemText;
    }
}

ComPort::ComPort(QObject* parent) : QObject(parent) {}

ComPort::~ComPort()
{
    Close();
}

bool ComPort::IsOpen() const
{
    return backend_ && backend_->IsOpen();
}

bool ComPort::Connected() const
{
    return IsOpen();
}

void ComPort::SetPort(const QString& name, const QString& location)
{
    // A call while the port is open is ignored and the caller is not told, so name_ and location_
    // keep naming the port in use.
    if (IsOpen())
        return;
    name_ = name;
    location_ = location;
}

void ComPort::SetBaudRate(int rate)
{
    baudRate_ = rate;
    if (IsOpen())
        backend_->SetBaudRate(rate);
}

void ComPort::SetHardwareFlowControl(bool on)
{
    hardwareFlow_ = on;
    if (IsOpen())
        backend_->ApplyLineSettings(baudRate_, hardwareFlow_);
}

bool ComPort::Open()
{
    if (IsOpen())
        return true;
    lastError_.clear();
    losing_ = false;
    lost_ = false;
    const QString location = location_.isEmpty() ? name_ : location_;
    const bool inProcess = InProcessPort::Serves(location);
    // A backend of the right kind is kept for the next opening. With an in-process location and a
    // serial backend the cast gives null, so true meets false and the backend is replaced, which
    // destroys the old one together with its connection.
    if (!backend_ || inProcess != static_cast<bool>(qobject_cast<InProcessPort*>(backend_.get()))) {
        if (inProcess)
            backend_ = std::make_unique<InProcessPort>();
        else
            backend_ = std::make_unique<SerialPortBackend>();
        // Connected once for each backend made, so reopening the same one does not deliver a
        // failure twice.
        connect(backend_.get(), &PortBackend::Failed, this, &ComPort::OnFailed);
    }
    if (!backend_->Open(location, lastError_))
        return false;
    backend_->ApplyLineSettings(baudRate_, hardwareFlow_);
    return true;
}

void ComPort::Close()
{
    lost_ = false;
    if (backend_)
        backend_->Close();
}

void ComPort::Purge()
{
    if (IsOpen())
        backend_->Clear(true, true);
}

void ComPort::PurgeOutput()
{
    if (IsOpen())
        backend_->Clear(false, true);
}

void ComPort::Write(std::string_view bytes)
{
    if (!IsOpen() || bytes.empty())
        return;
    backend_->Write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The copy into a QByteArray is made only when somebody listens.
    if (isSignalConnected(QMetaMethod::fromSignal(&ComPort::Written)))
        Q_EMIT Written(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ComPort::Read(int maxBytes)
{
    if (!IsOpen() || maxBytes <= 0)
        return {};
    const QByteArray data = backend_->Read(maxBytes);
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

qint64 ComPort::BytesAvailable() const
{
    return IsOpen() ? backend_->BytesAvailable() : 0;
}

qint64 ComPort::BytesToWrite() const
{
    return IsOpen() ? backend_->BytesToWrite() : 0;
}

qint64 ComPort::UnsentBytes()
{
    return IsOpen() ? backend_->UnsentBytes() : 0;
}

void ComPort::OnFailed(const QString& reason)
{
    if (!IsOpen() || losing_)
        return;
    // The port repeats its error in a tight loop once its other side is gone: report once, and
    // close outside the backend's own signal.
    losing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            // Close resets lost_, so the flag is set after it and before Lost: receivers already
            // find the port closed and WasLost() true.
            Close();
            lost_ = true;
            Q_EMIT Lost(reason);
        },
        Qt::QueuedConnection);
}

}  // namespace tv
