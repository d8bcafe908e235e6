#include "sim/DemoDevice.h"

#include "sim/CanTraffic.h"
#include "sim/LineHost.h"
#include "sim/Platform.h"
#include "sim/PtyHost.h"

namespace tv::sim {

DeviceOptions DemoDevice::DemoOptions()
{
    DeviceOptions options;
    options.config.repeat = {0, 2, 5, 10, 10, 30, 30, 0, 0, 15};
    options.config.delay = {0, 0, 1, 2, 3, 4, 6, 0, 0, 7};
    options.busReport = BusReport{0x1, 250, 0};
    // Like a real device: at any other rate the program's bytes are noise to it.
    options.strictBaud = true;
    // Each message at its own period, so that the demo's bus looks like a truck's.
    options.logFramesPerSecond = CanTraffic::StandardRate();
    options.seed = 20;  // the truck pulls away as the demo starts
    // A truck with a history.
    options.stored.t2[DistanceKm] = 184302.455;
    options.stored.t2[FuelL] = 61517.5;
    options.stored.t2[EngineS] = 4.2e6;
    options.stored.t2[DriveS] = 3.1e6;
    options.stored.t2[IdleS] = 6.8e5;
    options.stored.t2[BrakeApps] = 90211;
    return options;
}

DemoDevice::DemoDevice() : DemoDevice(DemoOptions()) {}

DemoDevice::DemoDevice(const DeviceOptions& options, DemoLine line)
    : device_(std::make_unique<OrvexDevice>(options)),
      inProcess_(line == DemoLine::InProcess || !HasPseudoTerminals())
{
    if (inProcess_)
        host_ = std::make_unique<LineHost>(*device_);
    else
        host_ = std::make_unique<PtyHost>(*device_);
}

DemoDevice::~DemoDevice()
{
    host_.reset();  // the host's thread stops before the device goes
}

}  // namespace tv::sim
