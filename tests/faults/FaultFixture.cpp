/*
 * Runs the program against a simulated device, lets a fault strike the line at a chosen moment and
 * checks how the program recovers. Setup serves the device and starts the program with its port,
 * leaving the message list empty. A pulled adapter needs a second step, a timer that unplugs the
 * host once the fault has struck. The checks read the form and the messages shown, so a test notes
 * the message count before the fault and passes it in.
 */
#include "FaultFixture.h"

#include <QPalette>
#include <QTabWidget>

#include "app/SettingsFile.h"
#include "config/SettingsPage.h"
#include "link/DeviceLink.h"
#include "link/TForm3.h"
#include "canmon/TForm5.h"
#include "fmsmon/TForm6.h"

namespace tv::test {

void FaultFixture::SetUp()
{
    ProgramTest::SetUp();
    Serve();
    StartWithPorts({Path()});
    messages.shown.clear();  // the start's own search for a device
}

void FaultFixture::TearDown()
{
    // The watch stops first, because its callback uses the host while the program and device are
    // being taken down.
    pullWatch_.stop();
    ProgramTest::TearDown();
    StopServing();
}

void FaultFixture::Serve()
{
    sim::DeviceOptions options;
    options.config.repeat = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    // A watch still running from an earlier pull could otherwise unplug the newly served adapter.
    pullWatch_.stop();
    ServeDevice(options);
}

void FaultFixture::Connect()
{
    if (!form1->Link().ComPort1.Connected())
        OpenPort(Path());
}

void FaultFixture::GetConfig()
{
    Connect();
    Click(form1->TabSheet_settings->Button1);
}

void FaultFixture::Strike(Moment when, LineFault fault)
{
    StrikeWhen(std::move(when), fault);
    if (fault != LineFault::Pulled)
        return;
    // Drops the callback of an earlier strike, so that one timeout never runs two of them.
    pullWatch_.disconnect();
    pullWatch_.setInterval(2);
    QObject::connect(&pullWatch_, &QTimer::timeout, [this] {
        if (!Struck())
            return;
        // Stopping before the unplug gives one pull for each strike.
        pullWatch_.stop();
        host->Unplug();
    });
    pullWatch_.start();
}

void FaultFixture::Heal()
{
    StrikeWhen(nullptr, LineFault::Silent);
}

void FaultFixture::ExpectEndedWithTheLostPortMessage(std::size_t messagesBefore)
{
    ASSERT_TRUE(WaitUntil([&] { return Struck(); }))
        << "the moment to pull the adapter never came";
    // Waits for both the closed port and the message. With messagesBefore at 2, a third message
    // ends the wait and the check starts at index 2.
    ASSERT_TRUE(WaitUntil([&] {
        return !form1->Link().ComPort1.Connected() && messages.shown.size() > messagesBefore;
    }));
    QStringList after;
    for (std::size_t i = messagesBefore; i < messages.shown.size(); ++i)
        after << messages.shown[i].text;
    ASSERT_EQ(after.size(), 1) << after.join(" | ").toStdString();
    EXPECT_TRUE(after[0].startsWith("The serial port " + Path() + " is no longer available"))
        << after[0].toStdString();
    EXPECT_EQ(form1->Panel1->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_FALSE(form1->Form3()->isVisible());
    EXPECT_FALSE(form1->Form5()->isVisible());
    EXPECT_FALSE(form1->Form6()->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(form1->Context().LogModeActive);
}

void FaultFixture::ExpectSettingsFileWhole()
{
    QFile file(FolderPath() + "/Tarnivolator.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(IsMalformedSettingsText(bytes.toStdString())) << bytes.toStdString();
}

void FaultFixture::ExpectReconnectWorks()
{
    // Counted before serving again, so a message at any step of the reconnect fails the check
    // below.
    const std::size_t before = messages.shown.size();
    Serve();
    ClickTab(0);
    ASSERT_EQ(form1->TpageControl1->currentIndex(), 0);
    OpenPort(Path());
    Click(form1->TabSheet_settings->Button1);
    EXPECT_EQ(form1->TabSheet_settings->LabeledEdit7->text().toStdString(),
              "ver," + With([](sim::OrvexDevice& d) { return d.VersionText(); }));
    EXPECT_EQ(messages.shown.size(), before) << messages.Texts().join(" | ").toStdString();
    EXPECT_TRUE(WaitUntil(
        [&] { return form1->Panel1->palette().color(QPalette::Window) == QColor(0, 128, 0); }));
}

}  // namespace tv::test
