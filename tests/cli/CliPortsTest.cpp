// The command line on several ports at once, each served by a simulated device of its own: every
// line carries its port, one summary line a port ends the output, and the exit status is 0 only
// when every port succeeded. The bytes each device heard are those of the same command on one port.
#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cli/CliFixture.h"
#include "support/Moments.h"
#include "update/UpdateFixture.h"

namespace tv::test::several_ports {
namespace {

// What `set` of GoodFile sends to a device in FMS Mode, as on one port.
const std::string GoodFileSent =
    "#FMS\r\n#CFG\r\n#sbaud,115200,0\r\n#cbaud,500000,1\r\n#sint,5,0,1,0,0,0,0,0,0,2\r\n"
    "#soff,1,2,3,4,5,6,7,8,9,10\r\n#mask,00FFFF01\r\n#calib,1.030000,0.980000\r\n"
    "#spt,;\r\n#pfx,\r\n#sfx,%0D%0A\r\n#SAVE\r\n#RESET\r\n";

const int CanRates[] = {125000, 250000, 500000};

const char* const NoResponse =
    "No response from ORVEX FMS interface . Please disconnect and reconnect the interface";

// One more device on a pseudo-terminal of its own, beside the fixture's.
class Device : public ServedDevice {
public:
    explicit Device(const sim::DeviceOptions& options) { ServeDevice(options); }
    using ServedDevice::PortPath;
    using ServedDevice::Received;
    using ServedDevice::StrikeWhen;
    using ServedDevice::Struck;
    using ServedDevice::With;
    void Unplug() { host->Unplug(); }
};

sim::DeviceOptions Versioned(const std::string& version)
{
    sim::DeviceOptions options;
    options.versionText = version;
    return options;
}

class CliPortsTest : public CliFixture {
protected:
    // `count` devices, the k-th with version "ORVEX-FMS_HW3_v3.4.4<k>-shaTEST"; `change` may
    // change each one's options first.
    void ServeDevices(int count,
                      const std::function<void(int, sim::DeviceOptions&)>& change = nullptr)
    {
        for (int k = 0; k < count; ++k) {
            sim::DeviceOptions options = Versioned(VersionOf(k));
            if (change)
                change(k, options);
            devices.push_back(std::make_unique<Device>(options));
        }
    }
    static std::string VersionOf(int k)
    {
        return "ORVEX-FMS_HW3_v3.4.4" + std::to_string(k) + "-shaTEST";
    }
    std::string PortOf(int k) const
    {
        return devices[static_cast<std::size_t>(k)]->PortPath().toStdString();
    }
    QStringList PortArguments() const
    {
        QStringList arguments;
        for (const std::unique_ptr<Device>& device : devices)
            arguments << "--port" << device->PortPath();
        return arguments;
    }
    // Only a guard against a hang; `during` runs between the polls.
    CliRun RunWhile(const QStringList& arguments, const std::function<void()>& during)
    {
        QProcess process;
        Launch(process, arguments);
        for (int i = 0; i < 6000 && !process.waitForFinished(10); ++i)
            during();
        return Finish(process);
    }

    // The lines of `text` that begin with the port's prefix, without it.
    std::vector<std::string> LinesOf(const std::string& text, int k) const
    {
        const std::string prefix = PortOf(k) + ": ";
        std::vector<std::string> lines;
        for (const std::string& line : Lines(text, "\n"))
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
        return lines;
    }
    // The summary: the last line of standard output for each device, in the order given.
    std::vector<std::string> Summary(const std::string& out) const
    {
        const std::vector<std::string> lines = Lines(out, "\n");
        if (lines.size() < devices.size())
            return lines;
        return {lines.end() - static_cast<std::ptrdiff_t>(devices.size()), lines.end()};
    }

    std::vector<std::unique_ptr<Device>> devices;
};

TEST_F(CliPortsTest, GetOnThreePortsPrintsEachDevicesConfigurationUnderItsPort)
{
    ServeDevices(3,
                 [](int k, sim::DeviceOptions& options) { options.config.canRate = CanRates[k]; });
    // The same command on one port, for the bytes each device must hear and the text it prints.
    const CliRun one = Run({"get", "--port", devices[0]->PortPath()});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    const std::string heardAlone = devices[0]->Received();
    devices[0]->With([](sim::OrvexDevice& d) { d.ClearRecording(); });

    const CliRun run = Run(QStringList{"get"} + PortArguments());
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.err, "");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(devices[static_cast<std::size_t>(k)]->Received(), heardAlone);
        // The configuration file, each of its lines whole and under its port (the CR of its line
        // ends stays).
        std::string text;
        for (const std::string& line : LinesOf(run.out, k))
            text += line + "\n";
        EXPECT_NE(text.find("ver," + VersionOf(k) + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("cbaud," + std::to_string(CanRates[k]) + ","), std::string::npos)
            << text;
        if (k == 0) {
            EXPECT_EQ(text, one.out);
        }
    }
    // Nothing else: every line is a port's or the summary's.
    EXPECT_EQ(Lines(run.out, "\n").size(), LinesOf(run.out, 0).size() + LinesOf(run.out, 1).size() +
                                               LinesOf(run.out, 2).size() + 3);
    EXPECT_EQ(Summary(run.out),
              (std::vector<std::string>{PortOf(0) + "\t" + VersionOf(0) + "\tok",
                                        PortOf(1) + "\t" + VersionOf(1) + "\tok",
                                        PortOf(2) + "\t" + VersionOf(2) + "\tok"}));
}

TEST_F(CliPortsTest, SetOnFourPortsWithOneSilentSetsTheOtherThreeAndNamesTheSilentOne)
{
    ServeDevices(4, [](int k, sim::DeviceOptions& options) { options.silent = k == 2; });
    WriteFile(InFolder("golden.orx"), GoodFile);
    const CliRun run =
        Run(QStringList{"set"} + PortArguments() + QStringList{InFolder("golden.orx")});
    EXPECT_EQ(run.exitCode, 1) << run.err << run.out;
    for (int k : {0, 1, 3}) {
        SCOPED_TRACE(k);
        Device& device = *devices[static_cast<std::size_t>(k)];
        EXPECT_EQ(device.Received(), GoodFileSent);
        EXPECT_EQ(
            device.With([](sim::OrvexDevice& d) { return d.StoredConfiguration().separator; }),
            ';');
        EXPECT_TRUE(LinesOf(run.err, k).empty()) << run.err;
    }
    // The silent one was asked, and sent nothing more than the questions.
    EXPECT_EQ(devices[2]->Received().find("#sbaud"), std::string::npos);
    EXPECT_EQ(LinesOf(run.err, 2), std::vector<std::string>{std::string("error: ") + NoResponse});
    EXPECT_EQ(
        Summary(run.out),
        (std::vector<std::string>{
            PortOf(0) + "\t" + VersionOf(0) + "\tok", PortOf(1) + "\t" + VersionOf(1) + "\tok",
            PortOf(2) + "\t-\tfailed: " + NoResponse, PortOf(3) + "\t" + VersionOf(3) + "\tok"}));
}

TEST_F(CliPortsTest, VerifyOnThreePortsNamesTheDeviceThatDiffersInItsSummary)
{
    ServeDevices(3);
    WriteFile(InFolder("golden.orx"), GoodFile);
    // The middle device keeps its own configuration.
    for (int k : {0, 2}) {
        const CliRun set = Run(QStringList{"set", "--port", devices[static_cast<std::size_t>(k)]->PortPath(),
                                           InFolder("golden.orx")});
        ASSERT_EQ(set.exitCode, 0) << set.err;
    }

    const CliRun run = Run(QStringList{"verify"} + PortArguments() +
                           QStringList{InFolder("golden.orx")});
    EXPECT_EQ(run.exitCode, 1) << run.err << run.out;
    const std::string path = InFolder("golden.orx").toStdString();
    EXPECT_EQ(LinesOf(run.out, 0), std::vector<std::string>{"matches " + path});
    const std::size_t differences = LinesOf(run.out, 1).size();
    EXPECT_GT(differences, 1u) << run.out;
    EXPECT_EQ(Summary(run.out),
              (std::vector<std::string>{
                  PortOf(0) + "\t" + VersionOf(0) + "\tok",
                  PortOf(1) + "\t" + VersionOf(1) + "\tfailed: " + std::to_string(differences) +
                      " settings differ from " + path,
                  PortOf(2) + "\t" + VersionOf(2) + "\tok"}));
}

TEST_F(CliPortsTest, APortPulledOutMidSetFailsAloneAndTheOthersFinish)
{
    ServeDevices(3);
    devices[1]->StrikeWhen(Heard("#mask,"), LineFault::Pulled);
    WriteFile(InFolder("golden.orx"), GoodFile);
    bool pulled = false;
    const CliRun run =
        RunWhile(QStringList{"set"} + PortArguments() + QStringList{InFolder("golden.orx")}, [&] {
            if (!pulled && devices[1]->Struck()) {
                devices[1]->Unplug();
                pulled = true;
            }
        });
    ASSERT_TRUE(pulled);
    EXPECT_EQ(run.exitCode, 1) << run.err << run.out;
    for (int k : {0, 2}) {
        EXPECT_EQ(devices[static_cast<std::size_t>(k)]->Received(), GoodFileSent) << k;
    }
    const std::vector<std::string> told = LinesOf(run.err, 1);
    ASSERT_EQ(told.size(), 1u) << run.err;
    EXPECT_EQ(told[0].rfind("error: The serial port ", 0), 0u) << told[0];
    const std::vector<std::string> summary = Summary(run.out);
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0], PortOf(0) + "\t" + VersionOf(0) + "\tok");
    EXPECT_EQ(summary[1], PortOf(1) + "\t" + VersionOf(1) + "\tfailed: " + told[0].substr(7));
    EXPECT_EQ(summary[2], PortOf(2) + "\t" + VersionOf(2) + "\tok");
}

TEST_F(CliPortsTest, OutputNamedWithThePortGivesEachPortItsOwnFile)
{
    ServeDevices(2, [](int k, sim::DeviceOptions& options) {
        options.config.canRate = k ? 500000 : 250000;
    });
    const CliRun run =
        Run(QStringList{"get"} + PortArguments() + QStringList{"-o", InFolder("truck-{port}.orx")});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(run.err, "");
    // A path loses its separators: /dev/pts/7 writes truck-dev_pts_7.orx, in the folder asked for.
    QStringList written = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (int k = 0; k < 2; ++k) {
        QString name = QString::fromStdString(PortOf(k)).mid(1).replace(u'/', u'_');
        expected << "truck-" + name + ".orx";
        const std::string text = ReadFile(InFolder(expected.last()));
        EXPECT_NE(text.find("ver," + VersionOf(k) + "\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find(k ? "cbaud,500000," : "cbaud,250000,"), std::string::npos) << text;
    }
    expected.sort();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Lines(run.out, "\n").size(), 2u) << run.out;  // the summary only
}

TEST_F(CliPortsTest, CtrlCStopsTheOperationOnEveryPort)
{
    ServeDevices(2);
    // Both fall silent once asked for their configuration: each port waits for its answer.
    for (const std::unique_ptr<Device>& device : devices)
        device->StrikeWhen(Heard("#CFG\r\n"), LineFault::Silent);
    QProcess process;
    Launch(process, QStringList{"get"} + PortArguments());
    for (int i = 0; i < 6000 && !(devices[0]->Struck() && devices[1]->Struck()); ++i)
        Delay(10);
    ASSERT_TRUE(devices[0]->Struck() && devices[1]->Struck());
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    const CliRun run = Finish(process);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(LinesOf(run.err, k),
                  std::vector<std::string>{"error: get was stopped by the user."});
        // Stopped where it waited: nothing but its questions, and no way back to FMS Mode.
        std::string heard = devices[static_cast<std::size_t>(k)]->Received();
        ASSERT_EQ(heard.rfind("#FMS\r\n#CFG\r\n", 0), 0u) << heard;
        for (heard.erase(0, 6); heard.rfind("#CFG\r\n", 0) == 0;)
            heard.erase(0, 6);
        EXPECT_EQ(heard, "");
    }
    EXPECT_EQ(Summary(run.out),
              (std::vector<std::string>{PortOf(0) + "\t-\tfailed: get was stopped by the user.",
                                        PortOf(1) + "\t-\tfailed: get was stopped by the user."}));
}

TEST_F(CliPortsTest, UploadOnTwoPortsGivesEachDeviceTheWholeImage)
{
    ServeDevices(2, [](int, sim::DeviceOptions& options) { options.hardwareGeneration = 2; });
    const std::string pages = Pages(1, 3);
    WriteFile(InFolder("fw.upd"), Sectioned({pages, Pages(2, 1), Pages(3, 2), Pages(4, 1)}));
    const CliRun run =
        Run(QStringList{"upload"} + PortArguments() + QStringList{InFolder("fw.upd")});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(devices[static_cast<std::size_t>(k)]->With(
                      [](sim::OrvexDevice& d) { return d.UpdateImage(); }),
                  pages);
        // The update log, whole lines under the port.
        EXPECT_FALSE(LinesOf(run.out, k).empty()) << run.out;
    }
    EXPECT_EQ(Summary(run.out),
              (std::vector<std::string>{PortOf(0) + "\t" + VersionOf(0) + "\tok",
                                        PortOf(1) + "\t" + VersionOf(1) + "\tok"}));
}

// The summary's version is the report's: a detect names none in either, and a set whose port is
// pulled after the device's "ver," line names that version in both.
TEST_F(CliPortsTest, TheSummaryNamesTheVersionThatTheReportLineDoes)
{
    ServeDevices(3);
    devices[1]->StrikeWhen(Heard("#mask,"), LineFault::Pulled);
    WriteFile(InFolder("golden.orx"), GoodFile);
    const QString report = InFolder("line.jsonl");
    const CliRun detect =
        Run(QStringList{"detect"} + PortArguments() + QStringList{"--report", report});
    ASSERT_EQ(detect.exitCode, 0) << detect.err << detect.out;
    const std::vector<std::string> detected = Summary(detect.out);
    bool pulled = false;
    const CliRun set = RunWhile(QStringList{"set"} + PortArguments() +
                                    QStringList{"--report", report, InFolder("golden.orx")},
                                [&] {
                                    if (!pulled && devices[1]->Struck()) {
                                        devices[1]->Unplug();
                                        pulled = true;
                                    }
                                });
    ASSERT_TRUE(pulled);
    EXPECT_EQ(set.exitCode, 1) << set.err << set.out;
    const std::vector<std::string> written = Summary(set.out);

    // Each report line's version by operation and port, "-" when it is null.
    std::map<std::pair<std::string, std::string>, std::string> reported;
    for (const QJsonObject& line : ReportLines(report))
        reported[{line["operation"].toString().toStdString(),
                  line["port"].toString().toStdString()}] =
            line["version"].isNull() ? "-" : line["version"].toString().toStdString();
    ASSERT_EQ(reported.size(), 6u) << ReadFile(report);
    ASSERT_EQ(detected.size(), 3u) << detect.out;
    ASSERT_EQ(written.size(), 3u) << set.out;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string port = PortOf(k);
        const std::string detectVersion = reported[{"detect", port}];
        const std::string setVersion = reported[{"set", port}];
        EXPECT_EQ(detected[static_cast<std::size_t>(k)], port + "\t" + detectVersion + "\tok");
        const std::string& setLine = written[static_cast<std::size_t>(k)];
        EXPECT_EQ(setLine.rfind(port + "\t" + setVersion + "\t", 0), 0u) << setLine;
        EXPECT_EQ(detectVersion, "-");
        EXPECT_EQ(setVersion, VersionOf(k));
    }
}

// orvex-sim serving two devices at once: each keeps the configuration written to it.
TEST_F(CliPortsTest, TheSimulatorsDevicesKeepTheirOwnConfiguration)
{
    QProcess sim;
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    Launch(sim, QStringLiteral(TV_SIM_PATH),
           {"--count", "2", "--link", InFolder("orvex"), "--version-text",
            "ORVEX-FMS_HW3_v3.4.44-shaTEST"});
    std::string printed;
    for (int i = 0; i < 1000 && std::count(printed.begin(), printed.end(), '\n') < 2; ++i) {
        sim.waitForReadyRead(10);
        printed += sim.readAllStandardOutput().toStdString();
    }
    const std::vector<std::string> paths = Lines(printed, "\n");
    ASSERT_EQ(paths.size(), 2u) << printed;
    EXPECT_NE(paths[0], paths[1]);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(QFileInfo(InFolder("orvex" + QString::number(k))).symLinkTarget().toStdString(),
                  paths[static_cast<std::size_t>(k)]);

    WriteFile(InFolder("golden.orx"), GoodFile);
    const CliRun set = Run({"set", "--port", InFolder("orvex1"), InFolder("golden.orx")});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // Each read after the device has restarted from the write; the first restarts nothing.
    std::vector<std::string> spt;
    for (int k : {0, 1}) {
        CliRun get;
        for (int attempt = 0; attempt < 5; ++attempt) {
            get = Run({"get", "--port", InFolder("orvex" + QString::number(k))});
            if (get.exitCode == 0)
                break;
        }
        ASSERT_EQ(get.exitCode, 0) << get.err;
        const std::size_t at = get.out.find("spt,");
        ASSERT_NE(at, std::string::npos) << get.out;
        spt.push_back(get.out.substr(at, get.out.find("\r\n", at) - at));
    }
    EXPECT_EQ(spt, (std::vector<std::string>{"spt,[,]", "spt,[;]"}));
    sim.write("quit\n");
    EXPECT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(InFolder("orvex0")).isSymLink());
}
}  // namespace
}  // namespace tv::test::several_ports
