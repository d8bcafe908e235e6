// The CAN page in LOG mode on a saturated 115200-baud line: the simulated truck fills the whole
// line through a real pseudo-terminal while the program's page decodes, lists and counts. Reports
// the GUI thread's CPU use (goal: at most 5 % of a core), frames sent against frames counted
// (goal: none lost) and the largest gap between two decoder ticks (goal: under 50 ms).
// Not a test: run it by hand, build/bench/log_mode [seconds] (60 by default).
#include <sys/resource.h>  // RUSAGE_THREAD needs _GNU_SOURCE, which g++ defines

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "BenchProgram.h"
#include "ThreadCpu.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "canmon/CanBusPage.h"
#include "canmon/SignalsPanel.h"
#include "canmon/TForm5.h"
#include "link/Delay.h"
#include "sim/DemoDevice.h"

namespace {

using namespace tv::bench;

long Wakeups()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    tv::sim::DeviceOptions options = tv::sim::DemoDevice::DemoOptions();
    options.logFramesPerSecond = 0;  // the line fills once the page decodes
    options.logLineShare = 1.0;
    tv::sim::DemoDevice device(options);
    const auto onDevice = [&](auto f) { return device.With(f); };

    const auto form1 = OpenProgram(device.PortPath());
    if (!form1)
        return Fail("log_mode", "cannot open the simulated device's port");
    tv::CanBusPage* page = form1->TabSheet_can_network;
    if (const std::string failed = EnterLogMode(*form1); !failed.empty())
        return Fail("log_mode", failed);
    // "signals": the Signals view in sight instead of the frame list, so that its rows paint.
    if (argc > 2 && std::string_view(argv[2]) == "signals")
        page->CanViews->setCurrentWidget(page->Signals);

    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    long ticks = 0;
    QObject::connect(&page->Decoder().Timer_can_capture, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            largestGap = std::max(largestGap, sinceTick.nsecsElapsed());
        sinceTick.start();
        ++ticks;
    });

    std::printf("LOG mode, 115200 baud, the simulated truck filling the line for %d s ...\n",
                seconds);
    std::fflush(stdout);
    onDevice([](tv::sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 1e6; });
    QElapsedTimer wall;
    wall.start();
    const ThreadCpu cpuBefore = ThreadCpuTimes();
    const long wakeupsBefore = Wakeups();
    tv::Delay(seconds * 1000);
    const ThreadCpu cpuAfter = ThreadCpuTimes();
    const double user = cpuAfter.user - cpuBefore.user;
    const double cpu = user + cpuAfter.system - cpuBefore.system;
    const long wakeups = Wakeups() - wakeupsBefore;
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const qint64 gap = largestGap;
    onDevice([](tv::sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 0; });

    // What is on its way still arrives; then both counts stand still.
    const auto sent = [&] {
        return onDevice([](tv::sim::OrvexDevice& d) { return d.LogFramesSent(); });
    };
    WaitFor([&] { return page->Decoder().Frames() >= sent(); }, 3000);
    tv::Delay(300);
    const long long framesSent = sent();
    const long long counted = page->Decoder().Frames();
    page->start_LOG_mode->click();

    const double cpuPercent = 100.0 * cpu / elapsed;
    const double gapMs = static_cast<double>(gap) / 1e6;
    std::printf("  GUI thread CPU             %6.2f %% of a core      (goal: at most 5 %%)\n",
                cpuPercent);
    std::printf("    of which in the program  %6.2f %%, in the system %.2f %%\n",
                100.0 * user / elapsed, cpuPercent - 100.0 * user / elapsed);
    std::printf("  frames sent / counted      %lld / %lld, %lld lost   (goal: none lost)\n",
                framesSent, counted, framesSent - counted);
    std::printf("  largest gap between ticks  %6.1f ms               (goal: under 50 ms)\n", gapMs);
    std::printf("  (%.0f frames/s over %.1f s; %.0f ticks/s; the GUI thread woke %.0f times/s; "
                "%s bad frames)\n",
                static_cast<double>(framesSent) / elapsed, elapsed,
                static_cast<double>(ticks) / elapsed, static_cast<double>(wakeups) / elapsed,
                qPrintable(page->BadFramesCount->text()));
    const bool met = cpuPercent <= 5.0 && framesSent == counted && gapMs < 50.0;
    std::printf("%s\n", met ? "all goals met" : "GOALS MISSED");
    return met ? 0 : 2;
}
