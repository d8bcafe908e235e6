// Uploads a 64-page image from the Update page to the simulated device, whose bootloader takes a
// packet in only after its bytes' time on a 115200 line, and compares the page loop's wall time
// with the floor the protocol sets: per page the 6-byte header and its "K", then for each of the
// eight blocks the 10 ms pause, its 198 bytes and its "K". Goals: at most 1.10 times the floor,
// and under 10 % of a core on the GUI thread. Not a test: run it by hand, build/bench/upload.
#include <sys/resource.h>  // RUSAGE_THREAD needs _GNU_SOURCE, which g++ defines

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/Messages.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "update/UpdateFile.h"
#include "update/UpdatePage.h"

namespace {

constexpr int PageCount = 64;
constexpr double Baud = 115200;
constexpr double ByteSeconds = 10 / Baud;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);  // the GUI thread alone, not the simulated device
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Answers every box with its first button, and notes when the last one came.
struct Boxes : tv::MessageResponder {
    tv::MsgResult Answer(QWidget*, const tv::Message& message) override
    {
        texts << message.text;
        return tv::MsgResult::Ok;
    }
    QStringList texts;
};

std::string Image()
{
    std::string file(6, '\0');  // a single image
    for (std::int64_t i = 0; i < PageCount * tv::UpdatePageSize; ++i)
        file += static_cast<char>((i * 31 + i / 1590) & 0xFF);
    return file;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tv::Application application(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());

    tv::sim::DeviceOptions options;
    options.hardwareGeneration = 2;
    options.config.repeat = {};
    options.config.uartRate = 115200;
    options.paceInput = true;
    tv::sim::OrvexDevice device(options);
    tv::sim::PtyHost host(device);

    Boxes boxes;
    tv::SetMessageResponder(&boxes);
    const auto form1 = tv::CreateForms(tv::DefaultStartupOptions());
    tv::DeviceLink& link = form1->Link();
    link.ComPort1.SetPort(QString::fromStdString(host.PortPath()));
    if (!link.ComPort1.Open()) {
        std::fprintf(stderr, "cannot open %s\n", host.PortPath().c_str());
        return 1;
    }
    link.Timer_serial.start();

    const QString path = folder.filePath(QStringLiteral("bench.upd"));
    QFile file(path);
    const std::string image = Image();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(image.data(), static_cast<qint64>(image.size())) < 0)
        return 1;
    file.close();

    tv::UpdatePage* page = form1->TabSheet_update;
    page->LabeledEdit4->setText(path);
    // The page loop runs from the first page's progress step to the last answer.
    QElapsedTimer pages;
    double cpuAtFirstPage = 0;
    QObject::connect(page->progress_download, &QProgressBar::valueChanged, [&](int value) {
        if (value == 1 && !pages.isValid()) {
            pages.start();
            cpuAtFirstPage = CpuSeconds();
        }
    });
    QElapsedTimer whole;
    whole.start();
    page->BitBtn2Click();
    const double loopSeconds = pages.isValid() ? pages.elapsed() / 1000.0 : 0;
    const double cpu = CpuSeconds() - cpuAtFirstPage;
    const double wholeSeconds = whole.elapsed() / 1000.0;

    const bool success = boxes.texts == QStringList{QStringLiteral("UPDATE SUCCESSFUL !!!")} &&
                         device.UpdatePagesCompleted() == PageCount;
    const double perPage =
        (6 + 1) * ByteSeconds + tv::UpdateBlocksPerPage * (0.010 + (198 + 1) * ByteSeconds);
    const double floor = PageCount * perPage;
    std::printf("upload of %d pages at 115200 baud: %s\n", PageCount,
                success ? "UPDATE SUCCESSFUL" : "FAILED");
    std::printf("whole upload (probe, reset, greeting, pages)  %7.3f s\n", wholeSeconds);
    std::printf("page loop, wall time                          %7.3f s\n", loopSeconds);
    std::printf("page loop, floor (%.3f ms a page)          %7.3f s\n", perPage * 1000, floor);
    std::printf("ratio (goal: at most 1.10)                    %7.3f\n", loopSeconds / floor);
    std::printf("GUI thread CPU in the page loop (goal < 10 %%) %7.2f %% of a core\n",
                loopSeconds > 0 ? 100.0 * cpu / loopSeconds : 0.0);
    if (!success) {
        std::fprintf(stderr, "%s\n", qPrintable(page->Memo1->toPlainText()));
        return 1;
    }
    return 0;
}
