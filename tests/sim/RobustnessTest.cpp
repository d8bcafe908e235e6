// Bad input never stops the device: garbage, half commands, bytes split anywhere, long lines.
#include <gtest/gtest.h>

#include <random>

#include "DeviceDriver.h"
#include "link/Protocol.h"

namespace tv::sim::test {
namespace {

// Throws noise, fragments and oversized input at a simulated device, then sends a known command
// and checks that its answer still comes. Garbage and Feed draw from one generator with a fixed
// seed, so the bytes and the cuts between them repeat on each run. The remaining tests do without
// random data and place one awkward input at a chosen spot.
std::string Garbage(std::mt19937& random, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

// Feeds bytes in pieces of random sizes with small pauses.
void Feed(DeviceDriver& driver, std::mt19937& random, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        // A piece is 1 to 300 bytes long, so the loop moves on each time; substr shortens the last
        // piece when fewer bytes are left.
        const std::size_t size = 1 + random() % 300;
        driver.Send(bytes.substr(at, size));
        driver.Run(std::chrono::milliseconds(random() % 3));
        at += size;
    }
}

TEST(Robustness, GarbageInEveryModeLeavesADeviceThatStillAnswers)
{
    std::mt19937 random(7);
    DeviceDriver driver;
    Feed(driver, random, Garbage(random, 100000));
    EXPECT_TRUE(driver.Command("#CFG").starts_with("ver,"));

    driver.Command("#LOG", 100ms);
    Feed(driver, random, Garbage(random, 50000));
    driver.Run(100ms);
    driver.Send(std::string(FmsControlFrame));
    // Searched for rather than compared whole, since log output may come ahead of the answer.
    EXPECT_NE(driver.Run(300ms).find("FMS Mode\r\n"), std::string::npos);

    driver.Command("#RESET", 100ms);
    Feed(driver, random, Garbage(random, 20000));
    driver.Run(4000ms);  // greeted by chance or not, the application comes back
    EXPECT_TRUE(driver.Command("#CFG", 1000ms).find("ver,") != std::string::npos);
}

TEST(Robustness, ACommandSplitAtAnyPointIsStillOneCommand)
{
    const std::string command = "#sbaud,9600,1\r\n";
    // The 15 bytes are cut after 1 to 14, so both parts hold something; the last cut even parts \r
    // from \n. A new device each time keeps an earlier rate from passing the check.
    for (std::size_t cut = 1; cut < command.size(); ++cut) {
        DeviceDriver driver;
        driver.Command("#CFG");
        driver.Send(command.substr(0, cut));
        driver.Run(50ms);
        driver.Send(command.substr(cut));
        EXPECT_EQ(driver.Run(100ms), "") << cut;
        EXPECT_EQ(driver.device.PendingConfiguration().uartRate, 9600) << cut;
    }
}

TEST(Robustness, HalfCommandsAndNoiseBeforeACommandDoNotHideIt)
{
    for (const char* before : {"#CF", "xyz", "#", "\x0A\xAF\xFF", "#sbaud,96", "##", "#CFG#"}) {
        DeviceDriver driver;
        driver.Send(before);
        driver.Run(20ms);
        EXPECT_TRUE(driver.Command("#CFG").starts_with("ver,")) << before;
    }
}

TEST(Robustness, AnEndlessLineIsCutBackAndTheNextCommandCounts)
{
    DeviceDriver driver;
    driver.Send(std::string(100000, 'x'));
    EXPECT_TRUE(driver.Command("#CFG").starts_with("ver,"));
}

TEST(Robustness, SeveralCommandsInOneChunkAreTakenInOrder)
{
    DeviceDriver driver;
    driver.Send("#CFG\r\n#sint,0,5,0,0,0,0,0,0,0,0\r\n#SAVE\r\n#FMS\r\n");
    const std::string out = driver.Run(300ms);
    EXPECT_TRUE(out.starts_with("ver,")) << out;
    // The dump's last line runs straight into "FMS Mode", so #sint and #SAVE between them print
    // nothing.
    EXPECT_NE(out.find("sfx,[CR][LF]\r\nFMS Mode\r\n"), std::string::npos) << out;
    EXPECT_EQ(driver.device.StoredConfiguration().repeat[1], 5);
}

TEST(Robustness, TimeRunningBackwardsIsTakenAsTimeStandingStill)
{
    DeviceDriver driver;
    driver.Run(100ms);
    driver.device.Poll(driver.now - 50ms);
    // Earlier even than the Poll before it, so the clock steps back twice.
    driver.device.Receive("#FMS\r\n", driver.now - 60ms);
    EXPECT_EQ(driver.Run(10ms), "FMS Mode\r\n");
}

}  // namespace
}  // namespace tv::sim::test
