#pragma once
// tarnivolator-cli run as the user runs it, a separate process, against a simulated device on a
// pseudo-terminal in the test's process, which records every byte the command line sent.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/Delay.h"
#include "support/ScriptedFiles.h"
#include "support/ServedDevice.h"

namespace tv::test {

// A configuration file that differs from the device's defaults in every line.
inline const std::string GoodFile =
    "Configuration Mode\r\n"
    "\r\n"
    "sbaud,115200,0\r\n"
    "cbaud,500000,1\r\n"
    "sint,5,0,1,0,0,0,0,0,0,2\r\n"
    "soff,1,2,3,4,5,6,7,8,9,10\r\n"
    "mask,00FFFF01\r\n"
    "calib,1.030000,0.980000\r\n"
    "spt,[;]\r\n"
    "pfx,[NULL]\r\n"
    "sfx,[CR][LF]\r\n";

// The device that holds GoodFile's configuration: it differs from the defaults in every line the
// files carry. Bits 17 … 23 of its mask are set: the reserved boxes write them back as they are.
inline sim::DeviceOptions ConfiguredDevice()
{
    sim::DeviceOptions options;
    options.config.canRate = 500000;
    options.config.autoBaud = true;
    options.config.repeat = {5, 0, 1, 0, 0, 0, 0, 0, 0, 2};
    options.config.delay = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    options.config.mask = 0x00FFFF01;
    options.config.speedCalibration = 1.03;
    options.config.fuelCalibration = 0.98;
    options.config.separator = ';';
    return options;
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliFixture : public ::testing::Test, public ServedDevice {
protected:
    void Serve(const sim::DeviceOptions& options = {}) { ServeDevice(options); }
    void TearDown() override { StopServing(); }

    QString Port() const { return PortPath(); }
    QString InFolder(const QString& name) const { return folder.filePath(name); }

    // Starts the command line in the test's folder.
    void Launch(QProcess& process, const QStringList& arguments)
    {
        Launch(process, QStringLiteral(TV_CLI_PATH), arguments);
    }
    // Another program, such as a shell that pipes the command line's output somewhere.
    void Launch(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.setWorkingDirectory(folder.path());
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    static CliRun Finish(QProcess& process)
    {
        // Only a guard against a hang.
        EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(60000));
        CliRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }
    CliRun Run(const QStringList& arguments)
    {
        QProcess process;
        Launch(process, arguments);
        return Finish(process);
    }

    // Waits, bounded, until the device runs its application in FMS Mode.
    bool BackInFmsMode()
    {
        for (int i = 0; i < 100; ++i) {
            if (With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Fms; }))
                return true;
            Delay(50);
        }
        return false;
    }

    QTemporaryDir folder;
};

// The text's lines; every one must end with `end`.
inline std::vector<std::string> Lines(const std::string& text, std::string_view end = "\r\n")
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t stop; (stop = text.find(end, at)) != std::string::npos; at = stop + end.size())
        lines.push_back(text.substr(at, stop - at));
    EXPECT_EQ(at, text.size()) << "a line without its end";
    return lines;
}

// The objects of a --report file, one a line.
inline std::vector<QJsonObject> ReportLines(const QString& path)
{
    std::vector<QJsonObject> lines;
    for (const std::string& line : Lines(ReadFile(path), "\n")) {
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
        lines.push_back(document.object());
    }
    return lines;
}

// One line on standard error that starts with "error: ".
inline bool OneErrorLine(const std::string& err)
{
    return err.rfind("error: ", 0) == 0 && err.find('\n') == err.size() - 1;
}

}  // namespace tv::test
