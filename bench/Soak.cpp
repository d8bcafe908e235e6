// A long run against the simulated device, to show that nothing grows or goes missing over hours:
//   build/bench/soak log [minutes]      LOG mode on a saturated 115200-baud line, capture on
//   build/bench/soak output [minutes]   RS232 output, every frame each second, "Log to file" on
//   build/bench/soak output-full [minutes]   the same with the memo filled to its bound first
// (30 minutes by default; fractions allowed). Reports resident memory at the start and the end
// and once a minute, and what was sent against what arrived. Not a test: CI never runs it.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "BenchProgram.h"
#include "app/Application.h"
#include "app/FileDialogs.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "fmsmon/OutputMemo.h"
#include "fmsmon/OutputPage.h"
#include "link/Delay.h"
#include "sim/DemoDevice.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "sim/TextFrames.h"
#include "sim/VehicleModel.h"

namespace {

using namespace tv::bench;

// The one file dialog of the run ("Log to file") answers with this path.
class FixedFile : public tv::FileDialogResponder {
public:
    explicit FixedFile(QString path) : path_(std::move(path)) {}
    QString OpenFile(QWidget*, const tv::FileDialogRequest&) override { return path_; }
    QString SaveFile(QWidget*, const tv::FileDialogRequest&) override { return path_; }
    bool OpenUrl(const QUrl&) override { return false; }

private:
    QString path_;
};

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long long LinesIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    long long lines = 0;
    while (!file.atEnd())
        lines += file.read(1 << 20).count('\n');
    return lines;
}

int Fail(const std::string& what)
{
    return tv::bench::Fail("soak", what);
}

// Runs for `ms`, printing the resident memory and `progress` once a minute.
void Run(qint64 ms, long startKb, const std::function<std::string()>& progress)
{
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < ms) {
        tv::Delay(static_cast<int>(std::min<qint64>(60000, ms - wall.elapsed())));
        std::printf("  %6.1f min  resident %ld kB (%+ld)  %s\n", wall.elapsed() / 60000.0,
                    ResidentKb(), ResidentKb() - startKb, progress().c_str());
        std::fflush(stdout);
    }
}

int SoakLogMode(qint64 ms, const QString& folder)
{
    tv::sim::DeviceOptions options = tv::sim::DemoDevice::DemoOptions();
    options.logFramesPerSecond = 0;  // the line fills once the page decodes
    options.logLineShare = 1.0;
    CountingDevice device(options, true);
    tv::sim::PtyHost host(device);
    const auto onDevice = [&](auto f) {
        auto lock = host.Lock();
        return f(device.device);
    };

    const auto form1 = OpenProgram(host.PortPath());
    if (!form1)
        return Fail("cannot open the simulated device's port");
    tv::CanBusPage* page = form1->TabSheet_can_network;
    // Capture on, as the user ticks it: the save dialog answers a new file.
    const QString capture = folder + "/capture.log";
    FixedFile files(capture);
    tv::SetFileDialogResponder(&files);
    page->CheckBox_can_file->setChecked(true);
    tv::SetFileDialogResponder(nullptr);
    if (page->CaptureFileName != capture)
        return Fail("\"Capture in file\" did not take the file");

    if (const std::string failed = EnterLogMode(*form1); !failed.empty())
        return Fail(failed);

    const auto sent = [&] {
        return onDevice([](tv::sim::OrvexDevice& d) { return d.LogFramesSent(); });
    };
    std::printf("LOG mode, 115200 baud, a saturated line, capture on, for %.1f min\n",
                ms / 60000.0);
    onDevice([](tv::sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 1e6; });
    const long startKb = ResidentKb();
    std::printf("  resident at the start %ld kB\n", startKb);
    Run(ms, startKb, [&] {
        return std::to_string(sent()) + " frames sent, " +
               std::to_string(page->Decoder().Frames()) + " counted, list " +
               std::to_string(page->ListBox1->count()) + " rows";
    });
    const long endKb = ResidentKb();
    onDevice([](tv::sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 0; });
    WaitFor([&] { return page->Decoder().Frames() >= sent(); }, 3000);
    tv::Delay(300);
    const long long framesSent = sent();
    const long long counted = page->Decoder().Frames();
    page->start_LOG_mode->click();  // DISCONNECT writes the capture's last lines
    const long long captured = LinesIn(capture);

    std::printf("  resident memory   %ld kB at the start, %ld kB at the end (%+ld kB)\n", startKb,
                endKb, endKb - startKb);
    std::printf("  frames sent / counted   %lld / %lld, %lld lost (goal: 0)\n", framesSent,
                counted, framesSent - counted);
    std::printf("  capture lines / counted %lld / %lld (goal: equal)\n", captured, counted);
    std::printf("  list rows %d, bad frames %s\n", page->ListBox1->count(),
                qPrintable(page->BadFramesCount->text()));
    return framesSent == counted && captured == counted ? 0 : 2;
}

int SoakOutput(qint64 ms, const QString& folder, bool memoFull)
{
    tv::sim::DeviceOptions options;
    options.config.uartRate = 115200;
    options.config.repeat = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    options.config.delay = {};
    options.seed = 20;
    CountingDevice device(options, true);
    tv::sim::PtyHost host(device);

    const auto form1 = OpenProgram(host.PortPath());
    if (!form1)
        return Fail("cannot open the simulated device's port");
    tv::OutputPage* page = form1->TabSheet_Output_FMS;
    form1->SetActivePage(page);
    if (memoFull) {
        // A long drive's memo: from here on a line drops for every line that arrives. It holds
        // the device's own lines, arrived a second at a time, so that the lines the run brings
        // replace lines of their own kind and size. Several times the kept lines pass before
        // the measurement, as on a long drive.
        tv::sim::VehicleModel truck(options.seed);
        double uptime = 0;
        for (qint64 lines = 0; lines < 6LL * tv::OutputMemo::LineLimit;) {
            truck.Advance(1.0);
            uptime += 1.0;
            const tv::sim::FrameSource source{options.config, truck.State(), options.stored,
                                              uptime, "3.4.44"};
            std::string second;
            for (int frame = 0; frame < tv::sim::FrameCount; ++frame)
                second += tv::sim::BuildFrame(frame, source);
            page->AppendOutput(second);
            lines += std::count(second.begin(), second.end(), '\n');
        }
        // Whatever the fill left to the event loop settles before the measurement starts.
        long settled = ResidentKb();
        for (int i = 0; i < 60; ++i) {
            tv::Delay(5000);
            const long now = ResidentKb();
            if (std::labs(now - settled) < 256)
                break;
            settled = now;
        }
    }
    const QString log = folder + "/output.txt";
    FixedFile files(log);
    tv::SetFileDialogResponder(&files);
    page->LogToFile->click();
    if (!page->LogToFile->isChecked())
        return Fail("\"Log to file\" did not start");
    page->start_fms_outputClick();
    if (!page->DisplayRunning())
        return Fail("the display did not start");

    std::printf("RS232 output, every frame each second at 115200 baud, \"Log to file\" on, "
                "for %.1f min\n",
                ms / 60000.0);
    const long long linesBefore = device.lines;
    const long startKb = ResidentKb();
    std::printf("  resident at the start %ld kB\n", startKb);
    Run(ms, startKb, [&] {
        return std::to_string(device.lines - linesBefore) + " lines sent, memo " +
               std::to_string(page->Memo2->blockCount()) + " lines";
    });
    const long endKb = ResidentKb();
    {
        auto lock = host.Lock();
        device.device.Options().silent = true;
    }
    tv::Delay(1000);  // what is on its way arrives and is shown
    // Lines the start sequence took in were never meant for the display.
    const long long sentLines = device.lines - linesBefore;
    page->start_fms_outputClick();  // STOP
    const long long logged = LinesIn(log);
    tv::SetFileDialogResponder(nullptr);

    std::printf("  resident memory   %ld kB at the start, %ld kB at the end (%+ld kB)\n", startKb,
                endKb, endKb - startKb);
    std::printf("  lines sent while shown / in the log file %lld / %lld, %lld lost (goal: 0)\n",
                sentLines, logged, sentLines - logged);
    std::printf("  memo %d lines (at most %d kept)\n", page->Memo2->blockCount(),
                tv::OutputMemo::LineLimit);
    return sentLines == logged ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "log" && mode != "output" && mode != "output-full") {
        std::fprintf(stderr, "usage: soak log|output|output-full [minutes]   (30 by default)\n");
        return 1;
    }
    const double minutes = argc > 2 ? std::atof(argv[2]) : 30.0;
    if (!(minutes > 0))
        return Fail("the minutes must be a positive number");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    const auto ms = static_cast<qint64>(minutes * 60000.0);
    return mode == "log" ? SoakLogMode(ms, folder.path())
                         : SoakOutput(ms, folder.path(), mode == "output-full");
}
