// The program asked to end (a signal) while the RS232 Output page logs to a file: what the device
// sent before the request reaches the file, although the closing sequence discards the port's
// input.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <csignal>
#include <unistd.h>

#include "OutputPageFixture.h"
#include "app/EndSignals.h"

namespace tv::test {
namespace {

TEST_F(OutputPageTest, ASignalWritesTheOutputThatHadArrivedToTheLogFile)
{
    EndOnSignals(*form1);
    PtyPeer peer;
    peer.Answer("#FMS\r\n", "FMS Mode\r\n");
    Connect(peer.Path());
    RunDisplay();
    ScriptedFiles files;
    files.next = FolderPath() + "/drive.txt";
    page->LogToFile->click();
    ASSERT_TRUE(page->LogToFile->isChecked());
    peer.Send("T1,5\r\n");
    ASSERT_TRUE(MemoEndsWith("T1,5\n"));

    // The request comes between two ticks of the receive pump, with output waiting at the port.
    Link().Timer_serial.stop();
    peer.Send("T2,6\r\n");
    ASSERT_TRUE(WaitUntil([&] { return Link().ComPort1.BytesAvailable() == 6; }));
    ::kill(::getpid(), SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !form1->isVisible(); }));
    EXPECT_EQ(ReadFile(files.next), "T1,5\r\nT2,6\r\n");
    EXPECT_TRUE(Memo().endsWith("T2,6\n"));
    // The closing sequence, twice, on a device that confirms FMS Mode.
    EXPECT_EQ(peer.Received(), "#FMS\r\n#FMS\r\n");
}

}  // namespace
}  // namespace tv::test
