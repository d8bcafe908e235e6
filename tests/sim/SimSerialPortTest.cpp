// The simulated device through the program's own serial link, the receive pump and the waits: on
// a pseudo-terminal through a real QSerialPort, and on a line inside the program, the way the demo
// device is served where there are no pseudo-terminals.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>

#include "canmon/StreamFrame.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "sim/DemoDevice.h"
#include "sim/LineHost.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"
#include "support/ProgramTest.h"

namespace tv::test {
namespace {

enum class Host { PseudoTerminal, InProcess };

class SimSerialPortTest : public ProgramTest, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Start();
    }
    void Serve(sim::DeviceOptions options)
    {
        device = std::make_unique<sim::OrvexDevice>(std::move(options));
        if (GetParam() == Host::InProcess)
            host = std::make_unique<sim::LineHost>(*device);
        else
            host = std::make_unique<sim::PtyHost>(*device);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        host.reset();
    }
    DeviceLink& link() { return form1->Link(); }
    template <typename F>
    auto With(F f)
    {
        auto lock = host->Lock();
        return f(*device);
    }

    std::unique_ptr<sim::OrvexDevice> device;
    std::unique_ptr<sim::DeviceHost> host;
};

sim::DeviceOptions Quiet()
{
    sim::DeviceOptions options;
    // With no repeat intervals the device does not send messages unasked, and a reply holds just
    // the answer.
    options.config.repeat = {};
    return options;
}

TEST_P(SimSerialPortTest, AnswersTheConfigurationDumpThroughTheReceivePump)
{
    Serve(Quiet());
    OpenPort(QString::fromStdString(host->PortPath()));
    link().BeginReplyCapture();
    link().SendDeviceCommand("#CFG");
    ASSERT_EQ(link().WaitForReply("sfx,", 3000), 1);
    EXPECT_EQ(link().ReplyBuffer,
              sim::FormatDump(Quiet().config, "ORVEX-FMS_HW3_v3.4.44-sha8c1f2d7"));
    EXPECT_EQ(With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); }), "#CFG\r\n");
}

TEST_P(SimSerialPortTest, StrictBaudAnswersOnlyAtTheRateThePortIsSetTo)
{
    sim::DeviceOptions options = Quiet();
    options.strictBaud = true;
    options.config.uartRate = 19200;
    Serve(options);
    link().ComPort1.SetBaudRate(9600);
    OpenPort(QString::fromStdString(host->PortPath()));
    link().BeginReplyCapture();
    Delay(100);
    link().SendDeviceCommand("#CFG");
    EXPECT_EQ(link().WaitForReplyAndClear("ver,", 1000), 0);
    link().ComPort1.SetBaudRate(19200);
    Delay(100);
    link().SendDeviceCommand("#CFG");
    EXPECT_EQ(link().WaitForReply("ver,", 2000), 1);
    const auto chunks = With([](sim::OrvexDevice& d) { return d.Recording(); });
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_FALSE(chunks[0].heard);
    EXPECT_EQ(chunks[0].lineSpeed, 9600);
    EXPECT_TRUE(chunks[1].heard);
}

TEST_P(SimSerialPortTest, EntersAndLeavesLogModeWithChecksummedFramesAndABusReport)
{
    sim::DeviceOptions options = Quiet();
    options.busReportDelayMs = 300;
    Serve(options);
    OpenPort(QString::fromStdString(host->PortPath()));
    link().BeginReplyCapture();
    link().SendDeviceCommand("#LOG");
    ASSERT_EQ(link().WaitForReplyAndClear("LOG mode", 500), 1);
    link().Timer_serial.stop();
    link().ComPort1.Purge();
    std::string stream;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        Delay(5);
        stream += link().ComPort1.Read(32000);
    }
    // Skip to the first whole frame, then every frame must check out.
    int frames = 0, reports = 0;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t length = static_cast<unsigned char>(stream[at]);
        if (frames == 0 && (length < 5 || length > 15 || at + length > stream.size() ||
                            StreamChecksum(std::string_view(stream).substr(at, length - 1)) !=
                                static_cast<unsigned char>(stream[at + length - 1]))) {
            ++at;
            continue;
        }
        if (at + length > stream.size())
            break;  // cut off by the end of the reading
        ASSERT_GE(length, 5u);
        ASSERT_LE(length, 15u);
        const std::string_view frame = std::string_view(stream).substr(at, length);
        ASSERT_EQ(StreamChecksum(frame.substr(0, length - 1)),
                  static_cast<unsigned char>(frame[length - 1]));
        if (frame.substr(1, 3) == std::string_view("\xAF\xFF\x11", 3))
            ++reports;
        ++frames;
        at += length;
    }
    EXPECT_GT(frames, 100);
    EXPECT_EQ(reports, 1);

    link().WriteRaw(FmsControlFrame);
    ASSERT_TRUE(WaitUntil([&] {
        return With([](sim::OrvexDevice& d) { return d.Mode() == sim::DeviceMode::Fms; });
    }));
}

TEST_P(SimSerialPortTest, TheDemoDeviceServesItsOwnPort)
{
    const sim::DemoLine line =
        GetParam() == Host::InProcess ? sim::DemoLine::InProcess : sim::DemoLine::Default;
    sim::DemoDevice demo(sim::DemoDevice::DemoOptions(), line);
    EXPECT_EQ(demo.InProcess(), GetParam() == Host::InProcess);
    OpenPort(QString::fromStdString(demo.PortPath()));
    link().BeginReplyCapture();
    link().SendDeviceCommand("#CFG");
    ASSERT_EQ(link().WaitForReply("sfx,", 3000), 1);
    EXPECT_NE(link().ReplyBuffer.find("sint,0,2,5,10,10,30,30,0,0,15\r\n"), std::string::npos)
        << link().ReplyBuffer;
    link().ComPort1.Close();
}

INSTANTIATE_TEST_SUITE_P(Hosts, SimSerialPortTest,
                         ::testing::Values(Host::PseudoTerminal, Host::InProcess),
                         [](const auto& info) {
                             return info.param == Host::InProcess ? "InProcess" : "PseudoTerminal";
                         });

}  // namespace
}  // namespace tv::test
