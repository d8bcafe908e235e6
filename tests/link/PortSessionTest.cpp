// The search for the device over ports and rates: what it reports, where it stops, what it leaves.
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <tuple>
#include <vector>

#include "link/DeviceLink.h"
#include "link/Protocol.h"
#include "sim/DemoDevice.h"
#include "support/HeardBytes.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

namespace tv::test {
namespace {

const std::string ExitFrame(FmsControlFrame);

using Step = std::tuple<int, int, QString, int>;  // port k, of n, its name, the rate

class PortSessionTest : public ::testing::Test {
protected:
    SearchResult Search(const QList<PortEntry>& entries, int stopAfterProbes = -1,
                        const std::function<void()>& found = {})
    {
        return link.Session.Search(
            entries,
            [this](const SearchStep& step) {
                steps.emplace_back(step.port, step.ports, step.name, step.rate);
                if (beforeEachProbe)
                    beforeEachProbe();
            },
            [this, stopAfterProbes] {
                return stopAfterProbes >= 0 && static_cast<int>(steps.size()) >= stopAfterProbes;
            },
            found);
    }

    DeviceLink link;
    std::vector<Step> steps;
    // Runs before the search sets the next probe's rate.
    std::function<void()> beforeEachProbe;
};

TEST_F(PortSessionTest, ReportsEachProbeInOrderAndEndsWhereTheDeviceAnswers)
{
    // A path that is no terminal does not open: it counts as a port but is never probed.
    QTemporaryFile notATerminal;
    ASSERT_TRUE(notATerminal.open());
    sim::DeviceOptions options;
    options.strictBaud = true;
    options.config.uartRate = 4800;
    sim::DemoDevice device(options);
    link.ComPort1.SetBaudRate(57600);
    link.Timer_serial.start();
    // The simulator takes a byte's rate from the terminal when it reads it: a probe must have
    // been read before the next one changes the rate, however late the simulator's turn comes.
    beforeEachProbe = [&] { device.Settle(); };

    bool openAtTheFoundRate = false;
    const SearchResult result = Search(
        {{"FILE", notATerminal.fileName(), {}, {}}, {"DEV", QString::fromStdString(device.PortPath()), {}, {}}},
        -1, [&] {
            openAtTheFoundRate = link.ComPort1.Connected() && link.ComPort1.BaudRate() == 4800;
        });

    EXPECT_EQ(steps, (std::vector<Step>{{2, 2, "DEV", 2400}, {2, 2, "DEV", 4800}}));
    EXPECT_EQ(result.entry, 1);
    EXPECT_EQ(result.rateCode, 2);
    EXPECT_FALSE(result.stopped);
    EXPECT_TRUE(openAtTheFoundRate);
    EXPECT_FALSE(link.ComPort1.Connected());
    EXPECT_EQ(link.ComPort1.BaudRate(), 57600);
    EXPECT_TRUE(link.Timer_serial.isActive());  // given back as it was found
    // Found, it is sent back to FMS Mode before `found` runs.
    const std::string heard =
        device.With([](sim::OrvexDevice& d) { return HeardAtItsRate(d); });
    EXPECT_EQ(heard, ExitFrame + "#CFG\r\n#FMS\r\n");
    EXPECT_EQ(device.With([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Fms);
}

// A sequence that moved the port to a rate of its own (the bootloader's) leaves the link's rate as
// it was; the way back to FMS Mode goes to that rate first, where the device hears it.
TEST_F(PortSessionTest, RestoreFmsModeTalksAtTheLinksRate)
{
    sim::DeviceOptions options;
    options.strictBaud = true;
    options.config.uartRate = 19200;
    sim::DemoDevice device(options);
    ASSERT_TRUE(link.Session.Open(QStringLiteral("DEV"), QString::fromStdString(device.PortPath()),
                                  19200));
    link.Session.SetRate(115200);
    EXPECT_EQ(link.Session.Rate(), 19200);
    // It confirms, or answers "#CFG" when its frames held the confirmation back.
    EXPECT_NE(link.RestoreFmsMode(), FmsRestore::Unanswered);
    EXPECT_EQ(link.ComPort1.BaudRate(), 19200);
    EXPECT_EQ(link.Session.SilentAtRate(), 0);
}

TEST_F(PortSessionTest, StopAfterTheFirstProbeEndsTheSearchAtOnce)
{
    PtyPeer first, second;
    const SearchResult result = Search({{"A", QString::fromStdString(first.Path()), {}, {}},
                                        {"B", QString::fromStdString(second.Path()), {}, {}}},
                                       1);

    EXPECT_EQ(steps, (std::vector<Step>{{1, 2, "A", 2400}}));
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.Found());
    EXPECT_FALSE(link.ComPort1.Connected());
    EXPECT_EQ(link.ComPort1.BaudRate(), 115200);
    EXPECT_FALSE(link.Timer_serial.isActive());
    ASSERT_TRUE(WaitUntil([&] { return first.Received().size() >= ExitFrame.size() + 6; }));
    EXPECT_EQ(first.Received(), ExitFrame + "#CFG\r\n");
    EXPECT_EQ(second.Received(), "");
}

}  // namespace
}  // namespace tv::test
