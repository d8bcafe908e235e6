// The command line on several ports at once: one thread a port, its lines printed whole with the
// port's name before them, and a summary line a port at the end.
#include <QEventLoop>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/Cli.h"
#include "cli/Interrupt.h"
#include "link/PortList.h"
#include "link/PortSession.h"
#include "link/Protocol.h"

namespace tv::cli {

namespace {

// Where a command's ports come from: the --port names, or with --all-ports everything that
// `ports` lists for the same options.
QStringList PortsOf(const Options& options)
{
    if (!options.allPorts)
        return options.ports;
    PortSources sources;
    sources.extraPaths = options.ports;
    QStringList ports;
    for (const PortEntry& entry : ScanPorts(sources))
        ports << entry.name;
    return ports;
}

void Print(std::FILE* file, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

struct PortWork {
    QString port;
    PortRecord record;
    int status = ExitDevice;
};

std::string SummaryLine(const PortWork& work)
{
    std::string line = work.port.toStdString() + "\t" +
                       (work.record.version.empty() ? "-" : work.record.version) + "\t";
    if (work.status == ExitOk)
        line += "ok";
    else if (work.record.lastError.empty())
        line += "failed";
    else
        line += "failed: " + work.record.lastError;
    return line + "\n";
}

}  // namespace

QString PortFileName(const QString& port)
{
    QStringList parts;
    for (const QString& part :
         port.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts))
        if (part != QLatin1String(".") && part != QLatin1String(".."))
            parts << part;
    QString name = parts.join(u'_');
    for (QChar& c : name)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.')))
            c = u'_';
    if (name.startsWith(u'.'))
        name.prepend(u'_');
    return name.isEmpty() ? QStringLiteral("port") : name;
}

QString OutputForPort(const QString& output, const QString& port)
{
    QString name = output;
    return name.replace(QStringLiteral("{port}"), PortFileName(port));
}

int RunOnPorts(CommandFunction command, const Options& options, const Console& console)
{
    const QStringList ports = PortsOf(options);
    if (ports.isEmpty()) {
        console.Error(search_text::NoPorts.toStdString());
        return ExitDevice;
    }
    if (!options.output.isEmpty()) {
        QSet<QString> names;
        for (const QString& port : ports) {
            const QString name = OutputForPort(options.output, port);
            if (names.contains(name)) {
                console.Error("-o " + options.output.toStdString() + " gives two ports the file " +
                              name.toStdString() + " (see tarnivolator-cli --help)");
                return ExitUsage;
            }
            names.insert(name);
        }
    }
    // Here, in the thread that watches for Ctrl-C; each port's operation takes the stop in its
    // own thread.
    CatchInterrupts();

    std::vector<PortWork> work(static_cast<std::size_t>(ports.size()));
    QObject printer;  // every port's lines are printed from this thread, one whole line at a time
    QEventLoop loop;
    std::size_t running = work.size();
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t k = 0; k < work.size(); ++k) {
        PortWork& portWork = work[k];
        portWork.port = ports[static_cast<qsizetype>(k)];
        Options portOptions = options;
        portOptions.port = portWork.port;
        portOptions.ports = QStringList{portWork.port};
        portOptions.allPorts = false;
        if (!options.output.isEmpty())
            portOptions.output = OutputForPort(options.output, portWork.port);
        Console portConsole;
        portConsole.record = &portWork.record;
        // A question has no one to answer it and a bar no line of its own: neither terminal is
        // the port's.
        portConsole.errIsTerminal = false;
        portConsole.inIsTerminal = false;
        const std::string prefix = portWork.port.toStdString() + ": ";
        portConsole.lines = [&printer, &console, prefix](bool toError, std::string_view line) {
            std::string text = prefix + std::string(line) + "\n";
            QMetaObject::invokeMethod(
                &printer,
                [&console, toError, text = std::move(text)] {
                    Print(toError ? console.err : console.out, text);
                },
                Qt::QueuedConnection);
        };
        std::unique_ptr<QThread> thread(
            QThread::create([command, portOptions, portConsole, &portWork] {
                portWork.status = RunGuarded(command, portOptions, portConsole);
            }));
        // Queued behind the port's last line, so that every line is out before the summary.
        QObject::connect(thread.get(), &QThread::finished, &printer, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        threads.push_back(std::move(thread));
    }
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->start();
    loop.exec();
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();

    int status = ExitOk;
    for (const PortWork& portWork : work) {
        Print(console.out, SummaryLine(portWork));
        if (portWork.status == ExitUsage)
            status = ExitUsage;
        else if (portWork.status != ExitOk && status == ExitOk)
            status = ExitDevice;
    }
    return status;
}

}  // namespace tv::cli
