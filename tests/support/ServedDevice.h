#pragma once
// A simulated device served on a pseudo-terminal through a plug, for fixtures that run the
// program or the command line against it and read back what the device heard.
#include <QString>
#include <memory>
#include <string>

#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "support/PluggedDevice.h"

namespace tv::test {

class ServedDevice {
protected:
    // A fresh device on a new pseudo-terminal; the old one, if any, goes away first.
    void ServeDevice(const sim::DeviceOptions& options = {})
    {
        host.reset();
        device = std::make_unique<sim::OrvexDevice>(options);
        plug = std::make_unique<PluggedDevice>(*device);
        host = std::make_unique<sim::PtyHost>(*plug);
    }
    void StopServing() { host.reset(); }

    QString PortPath() const { return QString::fromStdString(host->PortPath()); }

    template <typename F>
    auto With(F f)
    {
        auto lock = host->Lock();
        return f(*device);
    }
    std::string Received()
    {
        return With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
    }

    // The fault strikes on the line as soon as `when` holds.
    void StrikeWhen(Moment when, LineFault fault)
    {
        auto lock = host->Lock();
        plug->when = std::move(when);
        plug->fault = fault;
        plug->struck = false;
    }
    bool Struck() const { return plug->struck; }

    std::unique_ptr<sim::OrvexDevice> device;
    std::unique_ptr<PluggedDevice> plug;
    std::unique_ptr<sim::PtyHost> host;
};

}  // namespace tv::test
