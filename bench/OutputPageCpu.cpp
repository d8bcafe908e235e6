// The RS232 Output page at full output: every frame on at its shortest repeat time, 115200 baud.
// Reports the GUI thread's CPU while the page shows the output (goal: at most 5 % of a core) and
// the largest gap between two receive-pump ticks. Not a test: run it by hand,
//   build/bench/output_page [seconds]   (each of two phases; default 60)
#include <sys/resource.h>  // RUSAGE_THREAD needs _GNU_SOURCE, which g++ defines

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "fmsmon/OutputPage.h"
#include "link/Delay.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);  // the GUI thread alone, not the simulated device
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The simulated device, counting what it sends.
class CountingDevice : public tv::sim::SerialDevice {
public:
    explicit CountingDevice(tv::sim::DeviceOptions options) : device_(std::move(options)) {}
    void LineSpeed(int baud) override { device_.LineSpeed(baud); }
    void Receive(std::string_view bytes, tv::sim::Clock::time_point now) override
    {
        device_.Receive(bytes, now);
    }
    std::string Poll(tv::sim::Clock::time_point now) override
    {
        std::string bytes = device_.Poll(now);
        sent += bytes.size();
        return bytes;
    }
    std::atomic<std::size_t> sent{0};

private:
    tv::sim::OrvexDevice device_;
};

// The pump's route to the page, timing each chunk's way onto the page.
class TimedRoute : public tv::OutputRoute {
public:
    explicit TimedRoute(tv::OutputRoute& route) : route_(route) {}
    State OutputState() const override { return route_.OutputState(); }
    void AppendOutput(std::string_view chunk) override
    {
        QElapsedTimer timer;
        timer.start();
        route_.AppendOutput(chunk);
        longestNs = std::max(longestNs, timer.nsecsElapsed());
    }
    qint64 longestNs = 0;

private:
    tv::OutputRoute& route_;
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    tv::sim::DeviceOptions options;
    options.config.uartRate = 115200;
    options.config.repeat = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    options.config.delay = {};
    options.seed = 20;
    CountingDevice device(options);
    tv::sim::PtyHost host(device);

    const auto form1 = tv::CreateForms(tv::DefaultStartupOptions());
    tv::DeviceLink& link = form1->Link();
    link.ComPort1.SetPort(QString::fromStdString(host.PortPath()));
    link.ComPort1.SetBaudRate(115200);
    if (!link.ComPort1.Open()) {
        std::fprintf(stderr, "cannot open %s\n", host.PortPath().c_str());
        return 1;
    }
    link.Timer_serial.start();
    TimedRoute route(*form1);
    link.SetOutputRoute(&route);
    tv::OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    page->start_fms_outputClick();
    if (!page->DisplayRunning()) {
        std::fprintf(stderr, "the display did not start\n");
        return 1;
    }

    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    long ticks = 0;
    QObject::connect(&link.Timer_serial, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            largestGap = std::max(largestGap, sinceTick.elapsed());
        sinceTick.start();
        ++ticks;
    });

    std::printf("RS232 Output page, every frame each second at 115200 baud\n");
    const auto measure = [&](const char* what) {
        largestGap = 0;
        ticks = 0;
        route.longestNs = 0;
        sinceTick.invalidate();
        const std::size_t sentBefore = device.sent;
        QElapsedTimer wall;
        wall.start();
        const double before = CpuSeconds();
        tv::Delay(seconds * 1000);
        const double cpu = CpuSeconds() - before;
        const double elapsed = wall.elapsed() / 1000.0;
        const double bytes = static_cast<double>(device.sent - sentBefore);
        std::printf("%s, %.1f s:\n", what, elapsed);
        std::printf("  output              %8.0f bytes/s, memo %d lines\n", bytes / elapsed,
                    page->Memo2->blockCount());
        std::printf("  GUI thread CPU      %8.2f %% of a core (goal: at most 5 %%)\n",
                    100.0 * cpu / elapsed);
        std::printf("  pump ticks          %8ld, largest gap %lld ms (interval 100 ms)\n", ticks,
                    static_cast<long long>(largestGap));
        std::printf("  longest chunk shown %8.2f ms (memo, log, live values, chart)\n",
                    route.longestNs / 1e6);
    };
    measure("a fresh memo");
    // A long drive: the memo holds its limit and drops a line for every line that arrives.
    std::string lines;
    for (int i = 0; i < tv::OutputMemo::LineLimit; ++i)
        lines += "0-00:00:00.000,filler line of a long drive\r\n";
    page->AppendOutput(lines);
    tv::Delay(2000);  // the bulk fill is laid out before the measurement
    measure("the memo full (a long drive)");
    std::printf("T1 / T2 frames read %llu / %llu, unreadable %llu\n",
                static_cast<unsigned long long>(page->Live().FramesRead(tv::LiveFrame::T1)),
                static_cast<unsigned long long>(page->Live().FramesRead(tv::LiveFrame::T2)),
                static_cast<unsigned long long>(page->Live().Unreadable()));
    std::fflush(stdout);
    return 0;
}
