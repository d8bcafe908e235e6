#pragma once
// Serves a SerialDevice on a line inside the program (tv::DeviceLine), from a thread of its own:
// what a pseudo-terminal does where the system has none. The device hears every byte at the speed
// the port stood at when it was written.
#include <memory>
#include <string>
#include <thread>

#include "link/DeviceLine.h"
#include "sim/DeviceHost.h"
#include "sim/SerialDevice.h"

namespace tv::sim {

class LineHost : public DeviceHost {
public:
    explicit LineHost(SerialDevice& device);
    ~LineHost() override;

    // The line's location, for example in-process:1.
    const std::string& PortPath() const override { return line_->Location(); }

    void Unplug() override;
    void Stop() override;

private:
    void Run();

    SerialDevice& device_;
    std::shared_ptr<DeviceLine> line_;
    int speed_ = 0;  // the last one the device was told, on the host's thread once it runs
    std::thread thread_;
};

}  // namespace tv::sim
