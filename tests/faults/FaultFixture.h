#pragma once
// The whole program against the simulated device on a pseudo-terminal whose adapter a test pulls
// out at a chosen moment, and the checks every fault must pass.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "support/ProgramTest.h"

namespace tv::test {

// The moment a fault strikes: judged on the device after each thing it hears and each poll, so the
// device never answers what it heard last.
using Moment = std::function<bool(const sim::OrvexDevice&)>;

// What happens to the line once the moment has come.
enum class LineFault { Pulled, Silent, Garbled };

// The simulated device behind a plug. From the chosen moment on it sends nothing (pulled, silent)
// or only noise of the same length as its answers (garbled); a pulled adapter's pseudo-terminal is
// then closed from the GUI thread.
class PluggedDevice : public sim::SerialDevice {
public:
    explicit PluggedDevice(const sim::DeviceOptions& options) : device(options) {}
    void LineSpeed(int baud) override { device.LineSpeed(baud); }
    void Receive(std::string_view bytes, sim::Clock::time_point now) override
    {
        device.Receive(bytes, now);
        Judge();
    }
    std::string Poll(sim::Clock::time_point now) override
    {
        std::string out = device.Poll(now);
        Judge();
        if (!struck)
            return out;
        if (fault != LineFault::Garbled)
            return {};
        for (char& c : out) {
            noise_ = noise_ * 1103515245u + 12345u;
            c = static_cast<char>(noise_ >> 16);
        }
        return out;
    }

    sim::OrvexDevice device;
    Moment when;  // both set under the host's lock
    LineFault fault = LineFault::Pulled;
    std::atomic<bool> struck{false};

private:
    void Judge()
    {
        if (!struck && when && when(device))
            struck = true;
    }
    std::uint32_t noise_ = 1;
};

inline bool Now(const sim::OrvexDevice&)
{
    return true;
}

inline Moment Heard(std::string text)
{
    return [text](const sim::OrvexDevice& d) {
        return d.ReceivedBytes().find(text) != std::string::npos;
    };
}

class FaultFixture : public ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh device served on a new pseudo-terminal (every frame each second in FMS Mode); the
    // program is started on the first.
    void Serve();
    void Connect();
    // Pulls the adapter out (or silences or garbles the line) as soon as `when` holds.
    void Strike(Moment when, LineFault fault = LineFault::Pulled);
    // A silent or garbling line works again.
    void Heal();
    template <typename F>
    auto With(F f)
    {
        auto lock = host_->Lock();
        return f(plug_->device);
    }
    QString Path() const { return QString::fromStdString(host_->PortPath()); }
    bool Struck() const { return plug_->struck; }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Every fault ends alike: one plain message, the lamp red, the overlay and popups closed and
    // the main window usable.
    void ExpectEndedWithTheLostPortMessage(std::size_t messagesBefore);
    // The settings file is still one this program reads.
    void ExpectSettingsFileWhole();
    // Another adapter, plugged in: the port opens and "Get config" reads the device.
    void ExpectReconnectWorks();

private:
    std::unique_ptr<PluggedDevice> plug_;
    std::unique_ptr<sim::PtyHost> host_;
    QTimer pullWatch_;
};

}  // namespace tv::test
