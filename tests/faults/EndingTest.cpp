// The program ended while it works with the device: File > Exit, and a request to end from outside
// the window (a polite kill, a closed terminal or a logout, Ctrl-C), end it as closing the window
// does. The device goes back to FMS Mode, what waits to be written reaches its file, a running
// operation is stopped first, a box nobody answers is shut, and the program ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <unistd.h>

#include "FaultFixture.h"
#include "app/EndSignals.h"
#include "canmon/CanBusPage.h"
#include "canmon/TForm5.h"
#include "config/SettingsPage.h"
#include "link/Protocol.h"
#include "link/TForm2.h"
#include "link/TForm3.h"
#include "support/ScriptedFiles.h"

namespace tv::test {
namespace {

const std::string ExitFrame(FmsControlFrame);
// The closing sequence on a device in LOG mode: "#FMS" goes unheard, the exit frame takes the
// device out, and the "#CFG" it answers is followed by "#RESET".
const std::string RestoreFromLogMode = "#FMS\r\n" + ExitFrame + "#CFG\r\n#RESET\r\n";

// Bytes as a failure prints them: what is not printable as \xNN.
std::string Shown(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

std::string SignalName(int signal)
{
    return signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
}

class EndingTest : public FaultFixture {
protected:
    void TearDown() override
    {
        watch_.stop();
        FaultFixture::TearDown();
    }

    // CONNECT on the CAN page: the device streams in LOG mode.
    void ConnectLogMode()
    {
        ClickTab(1);
        Connect();
        Click(form1->TabSheet_can_network->start_LOG_mode);
        ASSERT_EQ(form1->TabSheet_can_network->start_LOG_mode->text(), "DISCONNECT")
            << messages.Texts().join("|").toStdString();
    }
    // The bus report came and the user pressed OK: the window is the user's again.
    void DismissBusReport()
    {
        TForm5* popup = form1->Form5();
        ASSERT_TRUE(WaitUntil([&] { return popup->isVisible() && !popup->Button1->isHidden(); }));
        Click(popup->Button1);
        ASSERT_TRUE(form1->isEnabled());
    }
    // Bounded: every byte written has reached the device, and its application runs in FMS Mode
    // (after a "#RESET" it starts again through its bootloader).
    bool BackInFmsMode()
    {
        host->Settle();
        return WaitUntil([&] {
            return With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Fms; });
        });
    }
    // Sends `signal` to this process as soon as `when` holds, from a timer that also runs inside
    // the program's waits; `also` runs just before.
    void SignalWhen(std::function<bool()> when, int signal, std::function<void()> also = nullptr)
    {
        watch_.disconnect();
        watch_.setInterval(2);
        QObject::connect(&watch_, &QTimer::timeout, [this, when, signal, also] {
            if (!when())
                return;
            watch_.stop();
            if (also)
                also();
            signalled = true;
            ::kill(::getpid(), signal);
        });
        watch_.start();
    }
    bool Ended() { return WaitUntil([&] { return !form1->isVisible(); }); }

    bool signalled = false;

private:
    QTimer watch_;
};

TEST_F(EndingTest, ExitInLogModeSendsTheDeviceBackAsClosingTheWindowDoes)
{
    ConnectLogMode();
    DismissBusReport();
    const std::size_t before = Received().size();
    QObject guard;
    QTimer::singleShot(0, &guard, [&] { Find<QAction>(form1.get(), "MenuItem3")->trigger(); });
    QTimer::singleShot(20000, &guard, [] { QCoreApplication::exit(1); });  // a hang
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(form1->isVisible());
    EXPECT_EQ(Received().substr(before).rfind(RestoreFromLogMode, 0), 0u)
        << Shown(Received().substr(before));
    EXPECT_TRUE(BackInFmsMode());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

class EndSignalTest : public EndingTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndSignalTest, InLogModeRestoresTheDeviceWritesTheCaptureAndEnds)
{
    EndOnSignals(*form1);
    CanBusPage* page = form1->TabSheet_can_network;
    ScriptedFiles files;
    files.next = FolderPath() + "/capture.log";
    page->CheckBox_can_file->setChecked(true);
    ASSERT_EQ(page->CaptureFileName, files.next);
    // Lines wait for the next refresh tick when the request comes; the bus report's popup is
    // still up, holding the window.
    SignalWhen([&] { return page->Decoder().Frames() >= 20 && !page->CaptureLines.empty(); },
               GetParam());
    ConnectLogMode();
    const std::size_t before = Received().size();
    ASSERT_TRUE(WaitUntil([&] { return signalled; }));
    ASSERT_TRUE(Ended());

    EXPECT_EQ(Received().substr(before).rfind(RestoreFromLogMode, 0), 0u)
        << Shown(Received().substr(before));
    EXPECT_TRUE(BackInFmsMode());
    const std::string capture = ReadFile(files.next);
    EXPECT_EQ(std::count(capture.begin(), capture.end(), '\n'), page->Decoder().Frames());
    EXPECT_TRUE(capture.ends_with("\r\n"));
    EXPECT_TRUE(page->CaptureLines.empty());
    EXPECT_FALSE(form1->Form5()->isVisible());
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return SignalName(info.param); });

TEST_F(EndingTest, ASignalDuringGetConfigStopsItThenEnds)
{
    EndOnSignals(*form1);
    Connect();
    // The device's answer is lost; the line is back by the time the program closes.
    Strike(Heard("#CFG\r\n"), LineFault::Silent);
    SignalWhen([&] { return Struck() && form1->Form3()->isVisible(); }, SIGTERM,
               [this] { Heal(); });
    Click(form1->TabSheet_settings->Button1);
    ASSERT_TRUE(signalled);
    EXPECT_EQ(messages.Texts(), QStringList{"Get config was stopped by the user."});
    ASSERT_TRUE(Ended());
    host->Settle();
    // Heard once, stopped, then the closing sequence twice on a device that confirms FMS Mode.
    EXPECT_EQ(Received(), "#CFG\r\n#FMS\r\n#FMS\r\n");
    EXPECT_TRUE(BackInFmsMode());
    EXPECT_FALSE(form1->Form3()->isVisible());
}

TEST_F(EndingTest, ASignalShutsABoxNobodyAnswersThenEnds)
{
    EndOnSignals(*form1);
    // A real box, as the user would get it.
    SetMessageResponder(nullptr);
    SignalWhen([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
               SIGHUP);
    ClickTab(1);
    // The port is closed: the box, then the port dialog.
    Click(form1->TabSheet_can_network->start_LOG_mode);
    SetMessageResponder(&messages);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(form1->Form2()->isVisible());
    EXPECT_EQ(Received(), "");
}

// The signals this process catches, from the system's own record of it.
bool Catches(qint64 pid, std::initializer_list<int> signals)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
        for (int signal : signals)
            if ((mask & (quint64{1} << (signal - 1))) == 0)
                return false;
        return true;
    }
    return false;
}

// The program itself, as a user starts it, with the simulated device's port listed.
class ProgramProcessTest : public ::testing::TestWithParam<int>, public ServedDevice {
protected:
    void TearDown() override { StopServing(); }
};

TEST_P(ProgramProcessTest, EndsAsClosingTheWindowEndsIt)
{
    ServeDevice();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder.path());
    // Should the start-up check of the program's version begin, it goes to a port of this
    // machine where nothing listens, never to the maker's server.
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        environment.insert(QString::fromLatin1(proxy), QStringLiteral("http://127.0.0.1:9"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(QStringLiteral(TV_PROGRAM_PATH), {"--port", PortPath()});
    ASSERT_TRUE(process.waitForStarted(10000));
    const qint64 pid = process.processId();
    const bool caught = WaitUntil([&] { return Catches(pid, {SIGINT, SIGTERM, SIGHUP}); }, 20000);
    EXPECT_TRUE(caught) << "the program does not catch the signals";
    ::kill(static_cast<pid_t>(pid), GetParam());
    const bool finished = process.waitForFinished(30000);  // only a guard against a hang
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The port was listed, never connected: nothing was sent to it.
    EXPECT_EQ(Received(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramProcessTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return SignalName(info.param); });

}  // namespace
}  // namespace tv::test
