// tarnivolator-cli on several simulated devices at once against one, in one process as the command
// line runs it, at 115200 baud with devices that take a byte in only after its time on the line:
// `set` of a configuration file, then a second command (`get` unless told another, as in
// `--then verify`), on 8 devices and on 1; and an upload on 4 devices and on 1. Goal: the wall
// time of many at most 1.2 times that of one, since the line, not the program, is the limit.
// Not a test: run it by hand, build/bench/multiport [--then COMMAND] [--devices N] [--uploads N].
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "update/UpdateFile.h"

namespace {

constexpr int UploadPages = 16;

const char* const Configuration =
    "Configuration Mode\r\n\r\nsbaud,115200,0\r\ncbaud,500000,1\r\nsint,5,0,1,0,0,0,0,0,0,2\r\n"
    "soff,1,2,3,4,5,6,7,8,9,10\r\nmask,00FFFF01\r\ncalib,1.030000,0.980000\r\nspt,[;]\r\n"
    "pfx,[NULL]\r\nsfx,[CR][LF]\r\n";

// Simulated devices, each on its own pseudo-terminal.
class Devices {
public:
    explicit Devices(int count)
    {
        tv::sim::DeviceOptions options;
        options.hardwareGeneration = 2;
        options.paceInput = true;
        for (int k = 0; k < count; ++k) {
            devices_.push_back(std::make_unique<tv::sim::OrvexDevice>(options));
            hosts_.push_back(std::make_unique<tv::sim::PtyHost>(*devices_.back()));
        }
    }
    QStringList PortArguments() const
    {
        QStringList arguments;
        for (const auto& host : hosts_)
            arguments << QStringLiteral("--port") << QString::fromStdString(host->PortPath());
        return arguments;
    }
    // After a write or an upload the devices restart; the next command meets them running.
    bool WaitUntilRunning()
    {
        for (int i = 0; i < 2000; ++i) {
            bool all = true;
            for (std::size_t k = 0; k < devices_.size(); ++k) {
                auto lock = hosts_[k]->Lock();
                all = all && devices_[k]->Mode() == tv::sim::DeviceMode::Fms;
            }
            if (all)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<tv::sim::OrvexDevice>> devices_;
    std::vector<std::unique_ptr<tv::sim::PtyHost>> hosts_;
};

struct Timed {
    double seconds = 0;
    int status = -1;
};

// The command line's output goes to a scratch file, shown only when the command failed.
Timed RunTimed(const QStringList& arguments)
{
    std::FILE* scratch = std::tmpfile();
    tv::cli::Console console;
    console.out = scratch;
    console.err = scratch;
    QElapsedTimer wall;
    wall.start();
    Timed timed;
    timed.status = tv::cli::RunCli(arguments, console);
    timed.seconds = wall.elapsed() / 1000.0;
    if (timed.status != 0) {
        std::fprintf(stderr, "%s failed with %d:\n", qPrintable(arguments.join(u' ')),
                     timed.status);
        std::rewind(scratch);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, scratch)) > 0;)
            std::fwrite(buffer, 1, n, stderr);
    }
    std::fclose(scratch);
    return timed;
}

bool WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

std::string UpdateImage()
{
    std::string file(6, '\0');  // a single image
    for (std::int64_t i = 0; i < UploadPages * tv::UpdatePageSize; ++i)
        file += static_cast<char>((i * 31 + i / 1590) & 0xFF);
    return file;
}

// `set` then `then` on `count` fresh devices; the two wall times.
std::pair<Timed, Timed> SetThen(int count, const QString& orx, const QString& then)
{
    Devices devices(count);
    const Timed set =
        RunTimed(QStringList{QStringLiteral("set")} + devices.PortArguments() + QStringList{orx});
    if (!devices.WaitUntilRunning())
        std::fprintf(stderr, "the devices did not come back after set\n");
    QStringList arguments = QStringList{then} + devices.PortArguments();
    if (then != QLatin1String("get"))
        arguments << orx;
    return {set, RunTimed(arguments)};
}

Timed Upload(int count, const QString& upd)
{
    Devices devices(count);
    return RunTimed(QStringList{QStringLiteral("upload")} + devices.PortArguments() +
                    QStringList{upd});
}

void Row(const char* what, double one, double many, bool ok)
{
    std::printf("%-34s %8.3f s %8.3f s %7.3f%s\n", what, one, many, one > 0 ? many / one : 0.0,
                ok ? "" : "   (a command failed)");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    QString then = QStringLiteral("get");
    int many = 8;
    int uploads = 4;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--then"))
            then = arguments[i + 1];
        else if (arguments[i] == QLatin1String("--devices"))
            many = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--uploads"))
            uploads = arguments[i + 1].toInt();
    }
    if (many < 1 || uploads < 1) {
        std::fprintf(stderr, "usage: multiport [--then COMMAND] [--devices N] [--uploads N]\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString orx = folder.filePath(QStringLiteral("golden.orx"));
    const QString upd = folder.filePath(QStringLiteral("firmware.upd"));
    if (!WriteFile(orx, Configuration) || !WriteFile(upd, UpdateImage()))
        return 1;

    const auto [setOne, thenOne] = SetThen(1, orx, then);
    const auto [setMany, thenMany] = SetThen(many, orx, then);
    const Timed uploadOne = Upload(1, upd);
    const Timed uploadMany = Upload(uploads, upd);

    std::printf("at 115200 baud, devices paced by the line"
                "      one     many   ratio (goal <= 1.2)\n");
    char label[64];
    std::snprintf(label, sizeof label, "set, 1 vs %d devices", many);
    Row(label, setOne.seconds, setMany.seconds, setOne.status == 0 && setMany.status == 0);
    std::snprintf(label, sizeof label, "%s, 1 vs %d devices", qPrintable(then), many);
    Row(label, thenOne.seconds, thenMany.seconds, thenOne.status == 0 && thenMany.status == 0);
    std::snprintf(label, sizeof label, "set + %s, 1 vs %d devices", qPrintable(then), many);
    Row(label, setOne.seconds + thenOne.seconds, setMany.seconds + thenMany.seconds,
        setOne.status == 0 && setMany.status == 0 && thenOne.status == 0 && thenMany.status == 0);
    std::snprintf(label, sizeof label, "upload of %d pages, 1 vs %d", UploadPages, uploads);
    Row(label, uploadOne.seconds, uploadMany.seconds,
        uploadOne.status == 0 && uploadMany.status == 0);
    const bool ok = setOne.status == 0 && setMany.status == 0 && thenOne.status == 0 &&
                    thenMany.status == 0 && uploadOne.status == 0 && uploadMany.status == 0;
    return ok ? 0 : 1;
}
