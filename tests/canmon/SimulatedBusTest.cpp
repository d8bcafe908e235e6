// The CAN page against the simulated device and its truck: real traffic, counted exactly, and the
// device back out of LOG mode afterwards.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "app/ProgramContext.h"
#include "canmon/CanPageFixture.h"
#include "canmon/LogMode.h"
#include "config/SettingsPage.h"
#include "link/Delay.h"
#include "link/DeviceLink.h"
#include "link/OperationRunner.h"
#include "link/Protocol.h"
#include "sim/CanTraffic.h"

namespace tv::test {
namespace {

class SimulatedBusTest : public SimulatedTruckTest {
protected:
    // CONNECT gave up: the exit frame followed "#LOG", so the device is out of LOG mode, whatever
    // it did with "#LOG".
    void ExpectLeftOutOfLogMode()
    {
        device->Settle();
        const std::string heard = Device([](sim::OrvexDevice& d) { return d.ReceivedBytes(); });
        EXPECT_TRUE(heard.ends_with("#LOG\r\n" + std::string(FmsControlFrame)));
        EXPECT_EQ(Device([](sim::OrvexDevice& d) { return sim::DeviceModeName(d.Mode()); }),
                  sim::DeviceModeName(sim::DeviceMode::Fms));
    }
};

TEST_F(SimulatedBusTest, TheTrucksTrafficIsListedOncePerIdentifierAndCountedExactly)
{
    ASSERT_NO_FATAL_FAILURE(ConnectAndStartTraffic());
    EXPECT_TRUE(busReport.startsWith("250K CAN Network detected on CAN1 wires!"));

    // Waits for a good part of the truck's identifiers, so that the engine's row is likely there
    // when it is looked up.
    ASSERT_TRUE(WaitUntil([&] { return page->ListBox1->count() > 10; }));
    // The search starts at 1 because row 0 is no frame, and -1 makes the following ASSERT fail.
    // The blanks around the identifier tie the match to a separate column.
    const int engineRow = [&] {
        for (int i = 1; i < page->ListBox1->count(); ++i)
            if (page->ListBox1->item(i)->text().contains("  0C F0 04 00  "))
                return i;
        return -1;
    }();
    ASSERT_GE(engineRow, 1);
    const QString engineLine = page->ListBox1->item(engineRow)->text();
    // Time for further engine frames, so that the row's text can differ from the one just saved.
    Delay(500);
    // The truck has to fall silent before the counts are compared; while it sends, the two numbers
    // never settle.
    Device([](sim::OrvexDevice& d) { d.Options().logFramesPerSecond = 0; });
    const auto sent = [&] { return Device([](sim::OrvexDevice& d) { return d.LogFramesSent(); }); };
    // Frames sent before the stop may still be on their way, hence a wait and not a plain
    // comparison.
    ASSERT_TRUE(WaitUntil([&] { return page->Decoder().Frames() == sent(); }))
        << page->Decoder().Frames() << " counted, " << sent() << " sent";
    Delay(200);  // nothing more comes, and a refresh shows it all
    EXPECT_EQ(page->Decoder().Frames(), sent());
    EXPECT_EQ(page->LabeledEdit8->text(), QString::number(sent()));
    EXPECT_EQ(page->BadFramesCount->text(), "0");

    // One line per identifier, each one of the truck's; the engine's line changed in place.
    QSet<QString> truck;
    // The expected texts come from the same description the stream decoder uses. The data is left
    // empty, as only the identifier is needed.
    for (const sim::CanMessage& m : sim::TruckMessages()) {
        StreamFrameTexts texts;
        DescribeStreamFrame(BuildStreamFrame(m.extended, m.id, ""), texts);
        truck << QString::fromStdString(texts.identifier);
    }
    QSet<QString> listed;
    for (int i = 1; i < page->ListBox1->count(); ++i) {
        // The identifier starts at column 31 of the line and is 11 characters long: four
        // hexadecimal pairs with three blanks, as "0C F0 04 00".
        const QString id = page->ListBox1->item(i)->text().mid(31, 11);
        EXPECT_TRUE(truck.contains(id)) << id.toStdString();
        EXPECT_FALSE(listed.contains(id)) << id.toStdString() << " listed twice";
        listed << id;
    }
    EXPECT_GE(listed.size(), 15);
    // Same row, same identifier, other text: the line was updated and neither moved nor added
    // again.
    EXPECT_TRUE(page->ListBox1->item(engineRow)->text().contains("  0C F0 04 00  "));
    EXPECT_NE(page->ListBox1->item(engineRow)->text(), engineLine);

    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    // Asks the device itself, since the button's caption shows only what the page believes.
    EXPECT_NE(Device([](sim::OrvexDevice& d) { return d.Mode(); }), sim::DeviceMode::Log);
    EXPECT_EQ(Device([](sim::OrvexDevice& d) { return d.Restarts(); }), 1);  // "#RESET"
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
}

// A device slow to answer: it is in LOG mode from "#LOG" on, its answer comes after the wait.
TEST_F(SimulatedBusTest, ALateLogModeAnswerLeavesTheDeviceOutOfLogModeAndGetConfigWorks)
{
    Device([](sim::OrvexDevice& d) { d.Options().logAnswerDelayMs = 3000; });
    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(LogModeNoAnswerMessage)});
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(form1->Context().LogModeActive);
    ExpectLeftOutOfLogMode();

    messages.shown.clear();
    ClickTab(0);
    QTest::mouseClick(form1->TabSheet_settings->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().join("|").toStdString();
    EXPECT_EQ(form1->TabSheet_settings->LabeledEdit7->text().toStdString(),
              "ver," + Device([](sim::OrvexDevice& d) { return d.VersionText(); }));
}

// The stop comes while "#LOG" is being written, before the wait for its answer begins.
TEST_F(SimulatedBusTest, AStopRightAfterTheLogCommandSendsTheExitFrame)
{
    OperationRunner& runner = *form1->Context().runner;
    QObject watch;
    QObject::connect(&form1->Link().ComPort1, &ComPort::Written, &watch,
                     [&runner](const QByteArray& bytes) {
                         if (bytes == "#LOG\r\n")
                             runner.RequestStop();
                     });
    QTest::mouseClick(page->start_LOG_mode, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), QStringList{"The LOG mode connection was stopped by the user."});
    EXPECT_EQ(page->start_LOG_mode->text(), "CONNECT");
    EXPECT_FALSE(form1->Context().LogModeActive);
    ExpectLeftOutOfLogMode();
}

}  // namespace
}  // namespace tv::test
