#pragma once
// The whole program on a simulated device's pseudo-terminal, as the page benchmarks and the soak
// drive it.
#include <QElapsedTimer>
#include <QPushButton>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "app/TForm1.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "link/Delay.h"
#include "sim/OrvexDevice.h"

namespace tv::bench {

// The simulated device, counting the bytes and lines it sends. With `fromFmsStart` it counts only
// from the moment it first hears "#FMS": what it sent before, the program rightly does not show.
class CountingDevice : public sim::SerialDevice {
public:
    explicit CountingDevice(sim::DeviceOptions options, bool fromFmsStart = false)
        : device(std::move(options)), counting_(!fromFmsStart)
    {
    }
    void LineSpeed(int baud) override { device.LineSpeed(baud); }
    void Receive(std::string_view bytes, sim::Clock::time_point now) override
    {
        device.Receive(bytes, now);
        if (!counting_ && bytes.find("#FMS") != std::string_view::npos)
            counting_ = true;
    }
    std::string Poll(sim::Clock::time_point now) override
    {
        std::string sent = device.Poll(now);
        if (counting_) {
            bytes += sent.size();
            for (char c : sent)
                lines += c == '\n' ? 1 : 0;
        }
        return sent;
    }
    sim::OrvexDevice device;
    std::atomic<std::size_t> bytes{0};
    std::atomic<long long> lines{0};

private:
    bool counting_;
};

inline int Fail(const char* program, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return 1;
}

inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms)
            return false;
        Delay(10);
    }
    return true;
}

// The program's windows with the port open and the receive pump running; null when the port
// cannot be opened.
inline std::unique_ptr<TForm1> OpenProgram(const std::string& port, int baud = 0)
{
    StartupOptions startup = DefaultStartupOptions();
    startup.systemPorts = false;
    auto form1 = CreateForms(startup);
    DeviceLink& link = form1->Link();
    link.ComPort1.SetPort(QString::fromStdString(port));
    if (baud > 0)
        link.ComPort1.SetBaudRate(baud);
    if (!link.ComPort1.Open())
        return nullptr;
    link.Timer_serial.start();
    return form1;
}

// The CAN page in LOG mode, the bus report read and closed; what went wrong, or empty.
inline std::string EnterLogMode(TForm1& form1)
{
    CanBusPage* page = form1.TabSheet_can_network;
    form1.SetActivePage(page);
    page->start_LOG_mode->click();
    if (page->start_LOG_mode->text() != QStringLiteral("DISCONNECT"))
        return "CONNECT did not enter LOG mode";
    if (!WaitFor([&] { return !form1.Form5()->Button1->isHidden(); }, 8000))
        return "no bus report";
    form1.Form5()->Button1->click();
    return {};
}

}  // namespace tv::bench
