#pragma once
// The program on the CAN page, with a scripted device on a pseudo-terminal or the simulated one
// and its truck.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "canmon/CanBusPage.h"
#include "canmon/StreamFrame.h"
#include "canmon/TForm5.h"
#include "sim/DemoDevice.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {

// A bus report: data 11, state, CAN1 speed and ORVEXpad speed (16-bit big-endian each).
inline std::string ReportFrame(unsigned state, unsigned wires, unsigned pad)
{
    const char data[6] = {0x11, static_cast<char>(state), static_cast<char>(wires >> 8),
                          static_cast<char>(wires & 0xFF), static_cast<char>(pad >> 8),
                          static_cast<char>(pad & 0xFF)};
    return BuildStreamFrame(false, ServiceFrameId, std::string_view(data, 6));
}

// Eight data bytes: `first`, then 01 .. 07.
inline std::string Frame(bool extended, std::uint32_t id, int first)
{
    std::string data("\x00\x01\x02\x03\x04\x05\x06\x07", 8);
    data[0] = static_cast<char>(first);
    return BuildStreamFrame(extended, id, data);
}

class CanPageTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartWithPorts({QString::fromStdString(peer.Path())});
        page = form1->TabSheet_can_network;
        popup = form1->Form5();
        ClickTab(1);
        ASSERT_EQ(form1->TpageControl1->currentWidget(), page);
    }

    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The port open on a device that enters LOG mode when asked.
    void OpenDevicePort()
    {
        peer.Answer("#LOG\r\n", "LOG mode\r\n");
        OpenPort(QString::fromStdString(peer.Path()));
    }
    // CONNECT, and the device in LOG mode.
    void ConnectLogMode()
    {
        OpenDevicePort();
        Click(page->start_LOG_mode);
        ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT")
            << messages.Texts().join("|").toStdString();
    }
    // The device's bus report arrives and the user presses OK. Only state 0 allows playback.
    void DismissPopup(unsigned state = 0x1)
    {
        peer.Send(ReportFrame(state, 250, 0));
        ASSERT_TRUE(WaitUntil([&] { return popup->isVisible() && !popup->Button1->isHidden(); }));
        Click(popup->Button1);
        ASSERT_FALSE(popup->isVisible());
        ASSERT_TRUE(form1->isEnabled());
    }
    // Waits until the decoder has accepted `count` frames (or more, which fails).
    void WaitForFrames(std::int64_t count)
    {
        ASSERT_TRUE(WaitUntil([&] { return page->Decoder().Frames() >= count; }))
            << page->Decoder().Frames() << " of " << count;
        EXPECT_EQ(page->Decoder().Frames(), count);
    }
    // Waits until the list shows `rows` rows, the header included.
    bool WaitForRows(int rows)
    {
        return WaitUntil([&] { return page->ListBox1->count() == rows; });
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < page->ListBox1->count(); ++i)
            rows << page->ListBox1->item(i)->text();
        return rows;
    }
    std::string HeardSince(std::size_t from) { return peer.Received().substr(from); }

    PtyPeer peer;
    CanBusPage* page = nullptr;
    TForm5* popup = nullptr;
};

// The demo device on a pseudo-terminal, strict about the rate; its truck sends nothing until the
// test starts its traffic. The test starts the program as it needs.
class TruckDeviceTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        sim::DeviceOptions options = sim::DemoDevice::DemoOptions();
        options.logFramesPerSecond = 0;
        device = std::make_unique<sim::DemoDevice>(options);
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        device.reset();
    }
    template <typename F>
    auto Device(F f)
    {
        return device->With(f);
    }

    std::unique_ptr<sim::DemoDevice> device;
    CanBusPage* page = nullptr;
};

// The program on the CAN page, its port open on the demo device.
class SimulatedTruckTest : public TruckDeviceTest {
protected:
    void SetUp() override
    {
        TruckDeviceTest::SetUp();
        StartupOptions startup = DefaultStartupOptions();
        startup.systemPorts = false;
        Start(startup);
        page = form1->TabSheet_can_network;
        ClickTab(1);
        OpenPort(QString::fromStdString(device->PortPath()));
    }

    // CONNECT, the bus report's popup closed with OK (its text kept in busReport), and the truck's
    // traffic started.
    void ConnectAndStartTraffic()
    {
        QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
        ASSERT_EQ(page->start_LOG_mode->text(), "DISCONNECT");
        TForm5* popup = form1->Form5();
        ASSERT_TRUE(WaitUntil([&] { return !popup->Button1->isHidden(); }));
        busReport = popup->StaticText1->text();
        QTest::mouseClick(popup->Button1, Qt::LeftButton);
        Device([](sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 600; });
    }

    QString busReport;
};

}  // namespace tv::test
