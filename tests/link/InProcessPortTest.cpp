// The port on a line inside the program, as the demo device is served where there are no
// pseudo-terminals: what the link above the port relies on, held to the same words as a serial
// port (the speed, closing and opening, a lost port, what is unsent or unread).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "sim/DeviceConfig.h"
#include "sim/LineHost.h"
#include "sim/OrvexDevice.h"
#include "support/ProgramTest.h"

namespace tv::test {
namespace {

const QString Demo = QStringLiteral("DEMO");

sim::DeviceOptions Quiet()
{
    sim::DeviceOptions options;
    options.config.repeat = {};
    return options;
}

class InProcessPortTest : public ::testing::Test {
protected:
    void Serve(const sim::DeviceOptions& options = Quiet())
    {
        device = std::make_unique<sim::OrvexDevice>(options);
        host = std::make_unique<sim::LineHost>(*device);
    }
    void TearDown() override { link.Session.Close(); }
    QString Location() const { return QString::fromStdString(host->PortPath()); }
    template <typename F>
    auto With(F f)
    {
        auto lock = host->Lock();
        return f(*device);
    }
    std::string Received()
    {
        return With([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
    }
    // The dump the device answers "#CFG" with.
    std::string Dump()
    {
        return With([](sim::OrvexDevice& d) {
            return sim::FormatDump(d.StoredConfiguration(), d.VersionText());
        });
    }

    std::unique_ptr<sim::OrvexDevice> device;
    std::unique_ptr<sim::LineHost> host;
    DeviceLink link;
};

// A pseudo-terminal tells the device its speed when the device reads, whatever it was when the
// bytes were written; on this line every write is heard at the speed the port stood at.
TEST_F(InProcessPortTest, EveryWriteIsHeardAtTheSpeedThePortStoodAt)
{
    sim::DeviceOptions options = Quiet();
    options.strictBaud = true;
    options.config.uartRate = 19200;
    Serve(options);
    ASSERT_TRUE(link.Session.Open(Demo, Location(), 9600)) << link.ComPort1.LastError().toStdString();
    link.BeginReplyCapture();
    link.WriteRaw("#CFG\r\n");
    link.ComPort1.SetBaudRate(19200);
    link.WriteRaw("#CFG\r\n");
    ASSERT_EQ(link.WaitForReply("sfx,", 3000), 1);
    EXPECT_EQ(link.ReplyBuffer, Dump());  // answered once, to the write at its rate

    const auto chunks = With([](sim::OrvexDevice& d) { return d.Recording(); });
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].bytes, "#CFG\r\n");
    EXPECT_EQ(chunks[0].lineSpeed, 9600);
    EXPECT_FALSE(chunks[0].heard);
    EXPECT_EQ(chunks[1].bytes, "#CFG\r\n");
    EXPECT_EQ(chunks[1].lineSpeed, 19200);
    EXPECT_TRUE(chunks[1].heard);
}

TEST_F(InProcessPortTest, ClosesAndOpensAgainAndIsOpenedByOnePortAtATime)
{
    Serve();
    ASSERT_TRUE(link.Session.Open(Demo, Location(), 115200));
    ComPort second;
    second.SetPort(Demo, Location());
    EXPECT_FALSE(second.Open());
    EXPECT_EQ(second.LastError(), "The port is already open.");

    link.Session.Close();
    EXPECT_FALSE(link.ComPort1.Connected());
    ASSERT_TRUE(link.Session.Open(Demo, Location(), 57600));
    EXPECT_EQ(link.ComPort1.BaudRate(), 57600);
    link.Session.SetRate(115200);
    link.BeginReplyCapture();
    link.SendDeviceCommand("#CFG");
    ASSERT_EQ(link.WaitForReply("sfx,", 3000), 1);
    EXPECT_EQ(link.ReplyBuffer, Dump());
    EXPECT_EQ(Received(), "#CFG\r\n");
    const auto chunks = With([](sim::OrvexDevice& d) { return d.Recording(); });
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].lineSpeed, 115200);

    link.Session.Close();
    EXPECT_TRUE(second.Open()) << second.LastError().toStdString();
}

TEST_F(InProcessPortTest, AnUnpluggedDeviceLosesThePortOnceAndItDoesNotOpenAgain)
{
    Serve();
    std::vector<QString> lost;
    QObject::connect(&link, &DeviceLink::PortLost, [&](const QString& text) { lost.push_back(text); });
    ASSERT_TRUE(link.Session.Open(Demo, Location(), 115200));
    link.BeginReplyCapture();
    host->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return !link.ComPort1.Connected(); }));
    EXPECT_TRUE(link.ComPort1.WasLost());
    EXPECT_FALSE(link.Timer_serial.isActive());
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0],
              "The serial port DEMO is no longer available and has been closed.\r\n"
              "Check the cable and the adapter, then connect again.\r\n"
              "(The simulated device is gone)");
    EXPECT_THROW(link.WaitForReply("ver,", 200), PortLostError);

    EXPECT_FALSE(link.Session.Open(Demo, Location(), 115200));
    EXPECT_EQ(link.ComPort1.LastError(), "The port does not exist (was the adapter unplugged?).");
    EXPECT_EQ(lost.size(), 1u);
}

// A stalled device: what it has not read is unsent, and a purge drops it before it is heard.
TEST_F(InProcessPortTest, WhatTheDeviceHasNotReadIsUnsentUntilPurged)
{
    Serve();
    ASSERT_TRUE(link.Session.Open(Demo, Location(), 115200));
    link.ComPort1.SetHardwareFlowControl(true);  // no lines to act on, as on a pseudo-terminal
    host->SetReading(false);
    link.WriteRaw("#CFG\r\n");
    EXPECT_EQ(link.ComPort1.UnsentBytes(), 6);
    EXPECT_EQ(link.ComPort1.BytesToWrite(), 0);
    link.ComPort1.PurgeOutput();
    EXPECT_EQ(link.ComPort1.UnsentBytes(), 0);
    link.WriteRaw("#FMS\r\n");
    link.ComPort1.Purge();
    EXPECT_EQ(link.ComPort1.UnsentBytes(), 0);
    host->SetReading(true);

    link.BeginReplyCapture();
    link.SendDeviceCommand("#T3");
    ASSERT_EQ(link.WaitForReply("\r\n", 2000), 1);
    EXPECT_EQ(Received(), "#T3\r\n");

    // What arrived and was not read goes with a purge too.
    link.Timer_serial.stop();
    link.ComPort1.Write("#T3\r\n");
    ASSERT_TRUE(WaitUntil([&] { return link.ComPort1.BytesAvailable() > 0; }));
    link.ComPort1.Purge();
    EXPECT_EQ(link.ComPort1.BytesAvailable(), 0);
    EXPECT_EQ(link.ComPort1.Read(100), "");
}

}  // namespace
}  // namespace tv::test
