#pragma once
// The built-in demo device of the program's --demo option: a lively simulated device (several
// frames on, a bus report, CAN traffic) served for as long as it lives, on a pseudo-terminal where
// the system has them, else on a line inside the program.
#include <memory>
#include <string>

#include "sim/DeviceHost.h"
#include "sim/DeviceOptions.h"
#include "sim/OrvexDevice.h"

namespace tv::sim {

// Where the demo device is served. Default: a pseudo-terminal where the system has them (a port
// like any other, which other programs can open too), else a line inside the program; InProcess:
// a line inside the program everywhere.
enum class DemoLine { Default, InProcess };

class DemoDevice {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    DemoDevice();
    explicit DemoDevice(const DeviceOptions& options, DemoLine line = DemoLine::Default);
    ~DemoDevice();
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    // The options of the demo: Spreadsheet, T1, T2, T5, T6, T7 and Tx frames on, a 250K
    // network on the CAN1 wires, CAN traffic with each message at its own period (about 200
    // frames a second), strict about the baud rate.
    static DeviceOptions DemoOptions();

    // The port to open, for example /dev/pts/5, or in-process:1 for a line inside the program.
    const std::string& PortPath() const { return host_->PortPath(); }
    bool InProcess() const { return inProcess_; }

    // Returns once the device has read everything written to its port before the call.
    void Settle() { host_->Settle(); }
    // As if the adapter were pulled out: an open port is lost, and the device serves no more.
    void Unplug() { host_->Unplug(); }

    // Runs f(device) under the host's lock.
    template <typename F>
    auto With(F f)
    {
        auto lock = host_->Lock();
        return f(*device_);
    }

private:
    std::unique_ptr<OrvexDevice> device_;
    bool inProcess_ = false;
    std::unique_ptr<DeviceHost> host_;
};

}  // namespace tv::sim
