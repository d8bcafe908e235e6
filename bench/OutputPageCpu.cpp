// The RS232 Output page at full output: every frame on at its shortest repeat time, 115200 baud.
// Reports the GUI thread's CPU while the page shows the output (goal: at most 2 % of a core, with
// the memo full and nine tenths full too), the largest gap between two receive-pump ticks and the
// process's resident memory (goal: a full memo at most 25 MB more than a fresh one). Not a test:
// run it by hand,
//   build/bench/output_page [seconds]   (each of three phases; default 60)

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchProgram.h"
#include "ThreadCpu.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "fmsmon/OutputPage.h"
#include "link/Delay.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"

namespace {

using tv::bench::CountingDevice;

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

// VmRSS of /proc/self/status in MB, or -1 where there is none.
double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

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

    const auto form1 = tv::bench::OpenProgram(host.PortPath(), 115200);
    if (!form1)
        return tv::bench::Fail("output_page", "cannot open " + host.PortPath());
    tv::DeviceLink& link = form1->Link();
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
    std::printf("resident memory at start %.1f MB\n", ResidentMb());
    const auto measure = [&](const char* what) {
        largestGap = 0;
        ticks = 0;
        route.longestNs = 0;
        sinceTick.invalidate();
        const std::size_t sentBefore = device.bytes;
        QElapsedTimer wall;
        wall.start();
        const ThreadCpu before = ThreadCpuTimes();
        tv::Delay(seconds * 1000);
        const ThreadCpu after = ThreadCpuTimes();
        const double user = after.user - before.user;
        const double system = after.system - before.system;
        const double cpu = user + system;
        const double elapsed = wall.elapsed() / 1000.0;
        const double bytes = static_cast<double>(device.bytes - sentBefore);
        std::printf("%s, %.1f s:\n", what, elapsed);
        std::printf("  output              %8.0f bytes/s, memo %d lines\n", bytes / elapsed,
                    page->Memo2->blockCount());
        std::printf("  GUI thread CPU      %8.2f %% of a core (goal: at most 2 %%)\n",
                    100.0 * cpu / elapsed);
        // On a virtual machine the system's share can jump for seconds (time charged to the
        // thread while it waits in poll); the program's own share is steadier.
        std::printf("    in the program    %8.2f %%, in the system %.2f %%\n", 100.0 * user / elapsed,
                    100.0 * system / elapsed);
        std::printf("  pump ticks          %8ld, largest gap %lld ms (interval 100 ms)\n", ticks,
                    static_cast<long long>(largestGap));
        std::printf("  longest chunk shown %8.2f ms (memo, log, live values, chart)\n",
                    route.longestNs / 1e6);
        std::printf("  resident memory     %8.1f MB\n", ResidentMb());
    };
    measure("a fresh memo");
    const double freshMb = ResidentMb();
    const auto fill = [&](int count) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "0-00:00:00.000,filler line of a long drive\r\n";
        page->AppendOutput(lines);
        tv::Delay(2000);  // the bulk fill is laid out before the measurement
    };
    // A long drive: the memo holds its limit and drops a line for every line that arrives.
    fill(tv::OutputMemo::LineLimit);
    measure("the memo full (a long drive)");
    std::printf("the full memo costs %.1f MB more than the fresh one (goal: at most 25 MB)\n",
                ResidentMb() - freshMb);
    // Most of a long drive: the memo still grows, by a line or two a tick, over 90,000 lines.
    page->Memo2->ClearText();
    fill(tv::OutputMemo::LineLimit * 9 / 10);
    measure("the memo nine tenths full, growing");
    std::printf("T1 / T2 frames read %llu / %llu, unreadable %llu\n",
                static_cast<unsigned long long>(page->Live().FramesRead(tv::LiveFrame::T1)),
                static_cast<unsigned long long>(page->Live().FramesRead(tv::LiveFrame::T2)),
                static_cast<unsigned long long>(page->Live().Unreadable()));
    std::fflush(stdout);
    return 0;
}
