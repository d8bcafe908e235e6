// Measures the program's CPU use while idle and inside a long wait, with a port open and the
// receive pump running. The goal is below 1 % of a core in both. Not a test: run it by hand.

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ThreadCpu.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "link/Delay.h"
#include "sim/PtyHost.h"

namespace {

// A device that never answers.
struct SilentDevice : tv::sim::SerialDevice {
    void Receive(std::string_view, tv::sim::Clock::time_point) override {}
    std::string Poll(tv::sim::Clock::time_point) override { return {}; }
};

template <typename F>
void Measure(const char* what, F work)
{
    QElapsedTimer wall;
    wall.start();
    const double before = ThreadCpuSeconds();
    work();
    const double cpu = ThreadCpuSeconds() - before;
    std::printf("%-32s %6.2f %% of a core over %.1f s\n", what,
                100.0 * cpu / (wall.elapsed() / 1000.0), wall.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

    SilentDevice device;
    tv::sim::PtyHost host(device);
    const auto form1 = tv::CreateForms(tv::DefaultStartupOptions());
    tv::DeviceLink& link = form1->Link();
    link.ComPort1.SetPort(QString::fromStdString(host.PortPath()));
    if (!link.ComPort1.Open()) {
        std::fprintf(stderr, "cannot open %s\n", host.PortPath().c_str());
        return 1;
    }
    link.Timer_serial.start();

    Measure("idle, port open, pump running", [&] { tv::Delay(seconds * 1000); });
    Measure("inside a WaitForReply", [&] {
        link.BeginReplyCapture();
        link.WaitForReply("never", seconds * 1000);
    });
    return 0;
}
