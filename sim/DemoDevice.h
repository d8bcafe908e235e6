#pragma once
// The built-in demo device of the program's --demo option: a lively simulated device (several
// frames on, a bus report, CAN traffic) served on a pseudo-terminal for as long as it lives.
#include <memory>
#include <string>

#include "sim/DeviceOptions.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"

namespace tv::sim {

class DemoDevice {
public:
    // Throws std::runtime_error when no pseudo-terminal can be had.
    DemoDevice();
    explicit DemoDevice(const DeviceOptions& options);
    ~DemoDevice();
    DemoDevice(const DemoDevice&) = delete;
    DemoDevice& operator=(const DemoDevice&) = delete;

    // The options of the demo: Spreadsheet, T1, T2, T5, T6, T7 and Tx frames on, a 250K
    // network on the CAN1 wires, CAN traffic with each message at its own period (about 200
    // frames a second), strict about the baud rate.
    static DeviceOptions DemoOptions();

    // The port to open, for example /dev/pts/5.
    const std::string& PortPath() const { return host_->PortPath(); }

    // Returns once the device has read everything written to its port before the call.
    void Settle() { host_->Settle(); }

    // Runs f(device) under the host's lock.
    template <typename F>
    auto With(F f)
    {
        auto lock = host_->Lock();
        return f(*device_);
    }

private:
    std::unique_ptr<OrvexDevice> device_;
    std::unique_ptr<PtyHost> host_;
};

}  // namespace tv::sim
