#pragma once
// ComPort's bytes over a serial port of the system, through QSerialPort.
#include <QSerialPort>

#include "link/PortBackend.h"

namespace tv {

class SerialPortBackend : public PortBackend {
    Q_OBJECT
public:
    explicit SerialPortBackend(QObject* parent = nullptr);

    bool Open(const QString& location, QString& error) override;
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    void ApplyLineSettings(int baud, bool hardwareFlow) override;
    void SetBaudRate(int baud) override { port_.setBaudRate(baud); }
    void Clear(bool input, bool output) override;
    void Write(const char* data, qint64 size) override;
    QByteArray Read(qint64 maxBytes) override { return port_.read(maxBytes); }
    qint64 BytesAvailable() const override { return port_.bytesAvailable(); }
    qint64 BytesToWrite() const override { return port_.bytesToWrite(); }
    qint64 UnsentBytes() override;

private:
    void OnError(QSerialPort::SerialPortError error);
    bool NodeRefused() const;

    QSerialPort port_;
};

}  // namespace tv
