#pragma once
// Serves a SerialDevice on a pseudo-terminal, from a thread of its own. The program opens the
// slave path like any serial port; the host keeps the slave open too, so that the program may
// close and reopen the port without the device noticing.
#include <string>
#include <thread>

#include "sim/DeviceHost.h"
#include "sim/SerialDevice.h"

namespace tv::sim {

class PtyHost : public DeviceHost {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    explicit PtyHost(SerialDevice& device);
    ~PtyHost() override;

    // The slave's path, for example /dev/pts/3.
    const std::string& PortPath() const override { return path_; }

    // Closes both sides.
    void Unplug() override;
    void Stop() override;

private:
    void Run();
    int ReadSpeed() const;

    SerialDevice& device_;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
};

}  // namespace tv::sim
