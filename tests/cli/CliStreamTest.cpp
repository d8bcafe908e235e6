// The command line's long commands: LOG-mode capture, the FMS output and the firmware upload,
// ended by their time, by Ctrl-C or by a port that goes away.
#include <csignal>

#include "canmon/CandumpLog.h"
#include "canmon/PlayLine.h"
#include "cli/CliFixture.h"
#include "link/Protocol.h"
#include "update/UpdateFixture.h"

namespace tv::test {
namespace {

// Every line reads back as a frame: one that plays back, or the device's own service frame (its
// bus report), which playback does not send back to it.
void ExpectPlayable(const std::vector<std::string>& lines, PlayFormat format = PlayFormat::Capture)
{
    std::size_t frames = 0;
    for (const std::string& line : lines) {
        const PlayFileLineKind kind = ReadPlayFileLine(format, line).kind;
        EXPECT_TRUE(kind == PlayFileLineKind::Frame || kind == PlayFileLineKind::Service) << line;
        frames += kind == PlayFileLineKind::Frame;
    }
    EXPECT_GE(frames + 1, lines.size()) << "more than the bus report left out";
}

// What the device hears when it is taken out of LOG mode and reset, as DISCONNECT does.
void ExpectLeftLogMode(const std::string& received)
{
    const std::size_t log = received.find("#LOG\r\n");
    ASSERT_NE(log, std::string::npos);
    const std::size_t exit = received.find(FmsControlFrame, log);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_EQ(received.substr(exit + FmsControlFrame.size()), "#CFG\r\n#RESET\r\n");
}

using CliStreamTest = CliFixture;

class LogFormatTest : public CliFixture, public ::testing::WithParamInterface<PlayFormat> {};

TEST_P(LogFormatTest, LogForTwoSecondsWritesLinesThatPlayBack)
{
    const bool candump = GetParam() == PlayFormat::Candump;
    Serve();
    QStringList arguments = {"log", "--port", Port(), "--duration", "2", "-o",
                             InFolder("capture.log")};
    if (candump)
        arguments << "--candump";
    const CliRun run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadFile(InFolder("capture.log"));
    const std::vector<std::string> lines = Lines(text, candump ? "\n" : "\r\n");
    // 150 frames a second for about two seconds; far fewer means frames were lost.
    EXPECT_GT(lines.size(), 150u);
    ExpectPlayable(lines, GetParam());
    EXPECT_EQ(DetectPlayFormat(text), GetParam());
    EXPECT_NE(run.err.find(" frames, 0 bad\n"), std::string::npos) << run.err;
    ExpectLeftLogMode(Received());
    EXPECT_TRUE(BackInFmsMode());
}

INSTANTIATE_TEST_SUITE_P(Formats, LogFormatTest,
                         ::testing::Values(PlayFormat::Capture, PlayFormat::Candump),
                         [](const auto& info) {
                             return info.param == PlayFormat::Candump ? "candump" : "capture";
                         });

// The demo device's LOG mode on a line inside the program, as on Windows.
TEST_F(CliStreamTest, LogOfTheDemoDeviceOnALineInsideTheProgramWritesCandumpLines)
{
    const CliRun run = Run({"log", "--demo-in-process", "--candump", "--duration", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out, "\n");
    // About 200 frames a second; far fewer means the stream stalled.
    EXPECT_GT(lines.size(), 50u);
    ExpectPlayable(lines, PlayFormat::Candump);
    EXPECT_EQ(DetectPlayFormat(run.out), PlayFormat::Candump);
    EXPECT_NE(run.err.find("bus report: 250K CAN Network detected on CAN1 wires!"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(" frames, 0 bad\n"), std::string::npos) << run.err;
}

// Ctrl-C, a closed terminal and a polite kill end a capture alike.
class LogSignalTest : public CliFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LogSignalTest, LeavesLogModeCleanly)
{
    Serve();
    QProcess process;
    Launch(process, {"log", "--port", Port()});
    std::string out;
    // Until a few lines arrived; the wait only guards against a hang.
    while (Lines(out).size() < 5 && process.waitForReadyRead(20000))
        out += process.readAllStandardOutput().toStdString();
    ASSERT_GE(std::count(out.begin(), out.end(), '\n'), 5);
    ::kill(static_cast<pid_t>(process.processId()), GetParam());
    CliRun run = Finish(process);
    out += run.out;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectPlayable(Lines(out));
    ExpectLeftLogMode(Received());
    EXPECT_TRUE(BackInFmsMode());
}

INSTANTIATE_TEST_SUITE_P(Signals, LogSignalTest, ::testing::Values(SIGINT, SIGHUP, SIGTERM),
                         [](const auto& info) {
                             return info.param == SIGINT   ? "SIGINT"
                                    : info.param == SIGHUP ? "SIGHUP"
                                                           : "SIGTERM";
                         });

// A reader that stops early (`log | head`) ends the capture as Ctrl-C does.
TEST_F(CliStreamTest, LogIntoAPipeThatClosesLeavesLogModeCleanly)
{
    Serve();
    QProcess process;
    const QString pipeline =
        QStringLiteral("'%1' log --port '%2' | head -n 5; exit ${PIPESTATUS[0]}")
            .arg(QStringLiteral(TV_CLI_PATH), Port());
    Launch(process, QStringLiteral("bash"), {QStringLiteral("-c"), pipeline});
    const CliRun run = Finish(process);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_EQ(lines.size(), 5u);
    ExpectPlayable(lines);
    ExpectLeftLogMode(Received());
    EXPECT_TRUE(BackInFmsMode());
}

// A capture killed outright leaves the device streaming in LOG mode; the next command brings it
// back as CONNECT does, and reads it.
TEST_F(CliStreamTest, GetAfterALogKilledOutrightFindsTheDevice)
{
    Serve();
    QProcess process;
    Launch(process, {"log", "--port", Port()});
    std::string out;
    // Until a few lines arrived; the wait only guards against a hang.
    while (Lines(out).size() < 5 && process.waitForReadyRead(20000))
        out += process.readAllStandardOutput().toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    Finish(process);
    ASSERT_EQ(With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Log);
    const std::size_t heardBefore = Received().size();

    const CliRun get = Run({"get", "--port", Port()});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out.rfind("Configuration Mode\r\nver,", 0), 0u) << get.out;
    EXPECT_EQ(Received().substr(heardBefore).rfind(
                  "#FMS\r\n" + std::string(FmsControlFrame) + "#CFG\r\n#RESET\r\n", 0),
              0u);
    EXPECT_TRUE(BackInFmsMode());
}

TEST_F(CliStreamTest, APortThatVanishesEndsTheCommandWithOneErrorLine)
{
    Serve();
    QProcess process;
    Launch(process, {"log", "--port", Port()});
    ASSERT_TRUE(process.waitForReadyRead(20000));
    host->Unplug();
    const CliRun run = Finish(process);
    EXPECT_EQ(run.exitCode, 1);
    const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
    EXPECT_TRUE(OneErrorLine(last)) << run.err;
    EXPECT_NE(last.find("no longer available"), std::string::npos) << run.err;
}

TEST_F(CliStreamTest, OutputPrintsTheDevicesFramesUntilItsTimeIsUp)
{
    Serve();
    const CliRun run = Run({"output", "--port", Port(), "--duration", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The readable table comes every 2 s.
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(Received(), std::string(FmsControlFrame) + "#FMS\r\n");
}

TEST_F(CliStreamTest, UploadOfATwoPageImage)
{
    sim::DeviceOptions options;
    options.hardwareGeneration = 2;
    options.config.repeat = {};
    options.config.uartRate = 9600;
    options.strictBaud = true;
    Serve(options);
    const std::string pages = Pages(1, 2);
    const std::string image = Sectioned({pages, Pages(2, 1), Pages(3, 2), Pages(4, 1)});
    WriteFile(InFolder("fw.upd"), image);

    const CliRun run = Run({"upload", "--port", Port(), "--baud", "9600", InFolder("fw.upd")});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    EXPECT_EQ(Received(), "#FMS\r\n#CFG\r\n#RESET\r\n\xC1" + OnTheWire(pages));
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.UpdateImage(); }), pages);
    EXPECT_NE(run.out.find("UPDATE SUCCESSFULLY !!!\n"), std::string::npos) << run.out;
    // Standard error is no terminal here: no progress bar.
    EXPECT_EQ(run.err.find('#'), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tv::test
