// Adapters plugged in and pulled out: the port dialog's list follows without Refresh and leaves
// the open port alone, and the lamp's double click finds a pulled adapter again when it is back.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "link/DeviceLink.h"
#include "link/PortEvents.h"
#include "link/TForm2.h"
#include "support/FakePortEvents.h"
#include "support/ProgramTest.h"
#include "support/ScriptedDevice.h"

#if defined(TV_HAVE_UDEV)
#include "link/UdevPortEvents.h"
#elif defined(_WIN32)
#include "link/WindowsPortEvents.h"
#endif

namespace tv::test {
namespace {

class PortHotPlugTest : public ProgramTest {
protected:
    // The adapter's device node: a link to the pseudo-terminal standing in for the adapter, there
    // while it is plugged in.
    QString Node(const QString& name) const { return nodes.filePath(name); }
    PortEntry Adapter(const QString& name, const QString& serialNumber) const
    {
        return {name, Node(name), QStringLiteral("USB serial adapter"), serialNumber};
    }
    void Plug(const QString& name, PtyPeer& peer)
    {
        ASSERT_TRUE(QFile::link(QString::fromStdString(peer.Path()), Node(name)));
        events.Announce();
    }
    void Pull(const QString& name, PtyPeer& peer)
    {
        peer.Unplug();
        ASSERT_TRUE(QFile::remove(Node(name)));
        events.Announce();
    }
    void StartWithAdapters(const QList<PortEntry>& adapters)
    {
        StartupOptions options = DefaultStartupOptions();
        options.systemPorts = false;
        options.pluggablePorts = adapters;
        Start(options);
        dialog = form1->Form2();
        dialog->WatchPorts(&events);
    }
    QStringList Listed() const
    {
        QStringList names;
        for (int row = 0; row < dialog->ListBox1->count(); ++row)
            names << dialog->ListBox1->item(row)->text();
        return names;
    }
    QString Selected() const
    {
        const PortEntry* entry = dialog->SelectedEntry();
        return entry ? entry->name : QString();
    }
    DeviceLink& link() { return form1->Link(); }

    QTemporaryDir nodes;
    FakePortEvents events;
    TForm2* dialog = nullptr;
};

TEST_F(PortHotPlugTest, ListFollowsAdaptersAndLeavesTheOpenPortAlone)
{
    PtyPeer used, other;
    used.Answer("#FMS\r\n", "FMS Mode\r\n");
    ASSERT_TRUE(QFile::link(QString::fromStdString(used.Path()), Node("ttyUSB0")));
    StartWithAdapters({Adapter("ttyACM0", "M1"), Adapter("ttyUSB0", "A1")});
    dialog->ShowDialog();
    ASSERT_EQ(Listed(), QStringList{"ttyUSB0"});
    QTest::mouseClick(dialog->CONNECT, Qt::LeftButton);
    ASSERT_TRUE(link().ComPort1.Connected());
    ASSERT_EQ(used.Received(), "#FMS\r\n");
    QSignalSpy portState(dialog, &TForm2::PortStateChanged);

    // Plugged in before the open port's row: the selection moves with the open port.
    Plug("ttyACM0", other);
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 2; }));
    EXPECT_EQ(Listed(), (QStringList{"ttyACM0", "ttyUSB0"}));
    EXPECT_EQ(Selected(), "ttyUSB0");
    EXPECT_EQ(dialog->ListBox1->currentRow(), 1);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), "ttyUSB0");
    EXPECT_TRUE(link().Timer_serial.isActive());
    EXPECT_EQ(dialog->CONNECT->text(), "DISCONNECT");
    EXPECT_EQ(portState.count(), 0);
    EXPECT_EQ(other.Received(), "");
    EXPECT_TRUE(messages.shown.empty());

    // Pulled out while the device's bytes wait unread: a closed or reopened port would drop them,
    // and a reopen would start the pump that the test holds.
    link().Timer_serial.stop();
    used.Send("still here");
    ASSERT_TRUE(WaitUntil([&] { return link().ComPort1.BytesAvailable() == 10; }));
    Pull("ttyACM0", other);
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 1; }));
    EXPECT_EQ(Listed(), QStringList{"ttyUSB0"});
    EXPECT_EQ(Selected(), "ttyUSB0");
    EXPECT_EQ(link().ComPort1.Read(100), "still here");
    EXPECT_FALSE(link().Timer_serial.isActive());
    EXPECT_EQ(portState.count(), 0);
    EXPECT_EQ(used.Received(), "#FMS\r\n");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortHotPlugTest, LampReconnectsToThePulledAdapterBackUnderANewName)
{
    PtyPeer modem, adapter, adapterBack;
    adapter.Answer("#FMS\r\n", "FMS Mode\r\n");
    adapterBack.Answer("#FMS\r\n", "FMS Mode\r\n");
    ASSERT_TRUE(QFile::link(QString::fromStdString(modem.Path()), Node("ttyACM0")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(adapter.Path()), Node("ttyUSB0")));
    // The system may give the adapter another name when it comes back; its serial number stays.
    StartWithAdapters(
        {Adapter("ttyACM0", "M1"), Adapter("ttyUSB0", "A1"), Adapter("ttyUSB1", "A1")});
    dialog->ShowDialog();
    dialog->ListBox1->setCurrentRow(1);  // connected to it through the list
    ASSERT_EQ(Selected(), "ttyUSB0");
    QTest::mouseClick(dialog->CONNECT, Qt::LeftButton);
    ASSERT_EQ(link().ComPort1.Port(), "ttyUSB0");
    dialog->Button3->click();

    Pull("ttyUSB0", adapter);
    ASSERT_TRUE(WaitUntil([&] { return !link().ComPort1.Connected() && Listed().size() == 1; }));
    messages.shown.clear();  // the lost port's message
    Plug("ttyUSB1", adapterBack);
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 2; }));

    QTest::mouseDClick(form1->Panel1, Qt::LeftButton);
    EXPECT_TRUE(link().ComPort1.Connected());
    EXPECT_EQ(link().ComPort1.Port(), "ttyUSB1");
    EXPECT_EQ(adapterBack.Received(), "#FMS\r\n");
    EXPECT_EQ(modem.Received(), "");
    EXPECT_TRUE(messages.shown.empty());
}

// Opening a port raises DTR and RTS, which resets many a board: a plug or a pull opens only a
// port that is new, Refresh every one. The system's ports here are the test's, counted as opened.
TEST_F(PortHotPlugTest, APlugOrAPullOpensOnlyAPortThatIsNew)
{
    const auto port = [](const char* name, const char* serialNumber = "") {
        return PortEntry{name, QStringLiteral("/dev/") + name, {}, serialNumber};
    };
    QList<PortEntry> system = {port("ttyS0"), port("ttyUSB0", "A1")};
    using Opens = std::map<QString, int>;
    Opens opened;
    StartupOptions options = DefaultStartupOptions();
    options.listSystemPorts = [&] { return system; };
    options.systemPortOpens = [&](const PortEntry& entry) {
        ++opened[entry.name];
        return entry.name != "ttyS1";  // held by another program
    };
    Start(options);
    dialog = form1->Form2();
    dialog->WatchPorts(&events);
    ASSERT_EQ(opened, (Opens{{"ttyS0", 1}, {"ttyUSB0", 1}}));  // the scan at start

    system.append(port("ttyUSB1", "B2"));
    events.Announce();
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 3; }));
    EXPECT_EQ(Listed(), (QStringList{"ttyS0", "ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(opened, (Opens{{"ttyS0", 1}, {"ttyUSB0", 1}, {"ttyUSB1", 1}}));

    // One that does not open is tried when it comes, and left out afterwards.
    system.append(port("ttyS1"));
    events.Announce();
    ASSERT_TRUE(WaitUntil([&] { return opened["ttyS1"] == 1; }));
    system.removeAll(port("ttyUSB1", "B2"));
    events.Announce();
    ASSERT_TRUE(WaitUntil([&] { return Listed().size() == 2; }));
    EXPECT_EQ(Listed(), (QStringList{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(opened, (Opens{{"ttyS0", 1}, {"ttyS1", 1}, {"ttyUSB0", 1}, {"ttyUSB1", 1}}));

    // Another adapter in the same socket, under the same name, is a new port.
    system.removeAll(port("ttyUSB0", "A1"));
    system.append(port("ttyUSB0", "C3"));
    events.Announce();
    ASSERT_TRUE(WaitUntil([&] { return opened["ttyUSB0"] == 2; }));

    QTest::mouseClick(dialog->Button1, Qt::LeftButton);  // Refresh
    EXPECT_EQ(opened, (Opens{{"ttyS0", 2}, {"ttyS1", 2}, {"ttyUSB0", 3}, {"ttyUSB1", 1}}));
    EXPECT_EQ(Listed(), (QStringList{"ttyS0", "ttyUSB0"}));
    EXPECT_TRUE(messages.shown.empty());
}

#ifdef TV_HAVE_UDEV
// A real adapter is needed to hear an announcement; this only shows the monitor can be set up.
TEST(UdevPortEventsTest, ListensToTheSystem)
{
    UdevPortEvents events;
    EXPECT_TRUE(events.Listening());
    EXPECT_NE(SystemPortEvents(&events), nullptr);
}
#elif defined(_WIN32)
// Wine announces no plug either; this only shows the window and its registration can be set up.
TEST(WindowsPortEventsTest, ListensToTheSystem)
{
    WindowsPortEvents events;
    EXPECT_TRUE(events.Listening());
    EXPECT_NE(SystemPortEvents(&events), nullptr);
}
#endif

}  // namespace
}  // namespace tv::test
