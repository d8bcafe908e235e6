#pragma once
// ComPort's bytes over a line inside the program (DeviceLine), for a simulated device that the
// program serves itself where there is no pseudo-terminal. Like a serial port, what the device
// sends arrives while events are processed: the device's thread posts one notification at a time
// and the bytes are taken in the port's own thread.
#include <QByteArray>
#include <atomic>
#include <memory>

#include "link/PortBackend.h"

namespace tv {

class DeviceLine;

class InProcessPort : public PortBackend {
    Q_OBJECT
public:
    explicit InProcessPort(QObject* parent = nullptr);
    ~InProcessPort() override;

    // Whether `location` names a line inside the program.
    static bool Serves(const QString& location);

    bool Open(const QString& location, QString& error) override;
    void Close() override;
    bool IsOpen() const override { return line_ != nullptr; }
    // The speed goes to the device exactly; flow control has no lines to act on, as on a
    // pseudo-terminal.
    void ApplyLineSettings(int baud, bool hardwareFlow) override;
    void SetBaudRate(int baud) override;
    void Clear(bool input, bool output) override;
    void Write(const char* data, qint64 size) override;
    QByteArray Read(qint64 maxBytes) override;
    qint64 BytesAvailable() const override { return received_.size(); }
    qint64 BytesToWrite() const override { return 0; }
    // What the device has not read yet.
    qint64 UnsentBytes() override;

private:
    void TakeArrived();

    std::shared_ptr<DeviceLine> line_;
    QByteArray received_;
    std::atomic<bool> notified_{false};
    bool failed_ = false;
};

}  // namespace tv
