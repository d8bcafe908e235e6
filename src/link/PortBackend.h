#pragma once
// What carries ComPort's bytes: a serial port of the system (SerialPortBackend), or a line inside
// the program that a simulated device sits on (InProcessPort). ComPort keeps the line settings and
// the loss of the port; a backend only applies them and moves bytes.
#include <QByteArray>
#include <QObject>
#include <QString>

namespace tv {

class PortBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when it does not open; `error` then says why in plain words.
    virtual bool Open(const QString& location, QString& error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // 8N1 at `baud`, RTS/CTS when `hardwareFlow`, DTR and RTS held off.
    virtual void ApplyLineSettings(int baud, bool hardwareFlow) = 0;
    virtual void SetBaudRate(int baud) = 0;
    virtual void Clear(bool input, bool output) = 0;
    virtual void Write(const char* data, qint64 size) = 0;
    virtual QByteArray Read(qint64 maxBytes) = 0;
    // Received and not read; grows only while events are processed.
    virtual qint64 BytesAvailable() const = 0;
    // Held in the program's own buffer for the line.
    virtual qint64 BytesToWrite() const = 0;
    // Written and not yet on the line: the program's buffer and the system's queue.
    virtual qint64 UnsentBytes() = 0;

Q_SIGNALS:
    // The other side went away while open; may come more than once.
    void Failed(const QString& reason);
};

}  // namespace tv
