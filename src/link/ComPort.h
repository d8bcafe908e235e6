#pragma once
// The one serial port of the program: 8N1, DTR and RTS held off, hardware flow control on demand.
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/Platform.h"

namespace tv {

// Why a port did not open, in words a user can act on. `nodeRefused`: the device node itself may
// not be read and written by this user; `systemReason`: the system's word for the failure. The
// advice follows `system`: Linux gives serial ports to a group, Windows to one program at a time.
QString OpenFailureReason(QSerialPort::SerialPortError error, const QString& systemText,
                          bool nodeRefused, const QString& systemReason,
                          System system = ThisSystem);

class PortBackend;

// The name and location say which backend carries the bytes: a line inside the program that a
// simulated device sits on (the demo device where there are no pseudo-terminals), else a serial
// port of the system. The line settings, the loss of the port and everything above are the same
// on both.
class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    // The name as the user knows it ("COM3", "ttyUSB0", "DEMO", or a path such as /dev/pts/4) and,
    // when it differs, where the system finds it. Set only while the port is closed.
    void SetPort(const QString& name, const QString& location = {});
    QString Port() const { return name_; }

    // Stored while closed, applied at once while open.
    void SetBaudRate(int rate);
    int BaudRate() const { return baudRate_; }

    // RTS/CTS when on, none when off; survives closing and opening.
    void SetHardwareFlowControl(bool on);
    bool HardwareFlowControl() const { return hardwareFlow_; }

    // False when the port cannot be opened; LastError() then says why in plain words.
    bool Open();
    void Close();
    bool Connected() const;
    // True from the moment Lost is emitted until the port is opened or closed again.
    bool WasLost() const { return lost_; }
    QString LastError() const { return lastError_; }

    // Drops every byte received but not read and every byte not yet sent.
    void Purge();
    // Drops every byte not yet sent, the system driver's queue included; input stays.
    void PurgeOutput();
    void Write(std::string_view bytes);
    // What has arrived, at most maxBytes; never waits.
    std::string Read(int maxBytes);
    // Bytes received and not read yet; they come in while events are processed.
    qint64 BytesAvailable() const;
    // Bytes written but not yet handed to the line: the program's buffer and the system
    // driver's queue (an adapter's own buffer is not counted).
    qint64 UnsentBytes();
    // Bytes the program's own buffer holds for the port (QSerialPort::bytesToWrite).
    qint64 BytesToWrite() const;

Q_SIGNALS:
    // The port went away while open (adapter pulled, device side closed). It is already closed.
    void Lost(const QString& reason);
    // Write handed these bytes to the system: the exchange as it is written, for whoever follows
    // it (a test that acts at a chosen command).
    void Written(const QByteArray& bytes);

private:
    void OnFailed(const QString& reason);
    bool IsOpen() const;

    std::unique_ptr<PortBackend> backend_;
    QString name_ = QStringLiteral("COM1");
    QString location_;
    int baudRate_ = 115200;
    bool hardwareFlow_ = false;
    bool losing_ = false;
    bool lost_ = false;
    QString lastError_;
};

}  // namespace tv
