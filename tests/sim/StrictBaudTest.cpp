// Strict baud: the device hears and answers only while the port runs at its own rate.
#include <gtest/gtest.h>

#include "DeviceDriver.h"

namespace tv::sim::test {
namespace {

DeviceOptions Strict(int uartRate)
{
    DeviceOptions options = QuietOptions();
    options.strictBaud = true;
    options.config.uartRate = uartRate;
    return options;
}

// The port switched to `baud` some time ago, as between the probes of an automatic search.
std::string Probe(DeviceDriver& driver, int baud)
{
    driver.Speed(baud);
    driver.Run(500ms);
    return driver.Command("#CFG", 1000ms);
}

TEST(StrictBaud, OnlyTheDevicesRateFindsIt)
{
    DeviceDriver driver(Strict(19200));
    for (int rate : {2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
        const std::string answer = Probe(driver, rate);
        EXPECT_EQ(answer.find("ver,") != std::string::npos, rate == 19200) << rate;
    }
    int unheard = 0;
    for (const ReceivedChunk& chunk : driver.device.Recording())
        unheard += chunk.heard ? 0 : 1;
    EXPECT_EQ(unheard, 6);
}

TEST(StrictBaud, OutputAtAnotherSpeedIsLost)
{
    DeviceOptions options = Strict(9600);
    options.config.repeat = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    DeviceDriver driver(options);
    driver.Speed(115200);
    EXPECT_EQ(driver.Run(3000ms), "");
    driver.Speed(9600);
    EXPECT_NE(driver.Run(3000ms), "");
}

TEST(StrictBaud, BytesJustAfterASpeedChangeCountAtEitherSpeed)
{
    DeviceDriver driver(Strict(9600));
    driver.Speed(9600);
    driver.Run(10ms);
    // The program writes "#RESET" at 9600 and switches to 115200 before the host reads it.
    driver.Speed(115200);
    driver.Run(5ms);
    driver.Send("#RESET\r\n");
    EXPECT_EQ(driver.Run(100ms), "booting\r\n");  // the bootloader talks at 115200
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
}

TEST(StrictBaud, BytesLongAfterASpeedChangeCountAtTheNewSpeedOnly)
{
    DeviceDriver driver(Strict(9600));
    driver.Speed(9600);
    driver.Run(10ms);
    driver.Speed(115200);
    driver.Run(25ms);
    EXPECT_EQ(driver.Command("#CFG"), "");
}

TEST(StrictBaud, TheBootloaderIsHeardAt115200Only)
{
    DeviceDriver driver(Strict(9600));
    driver.Speed(9600);
    driver.Run(10ms);
    driver.Send("#RESET\r\n");
    EXPECT_EQ(driver.Run(100ms), "");  // "booting" went out at 115200
    driver.Send("\xC1");
    driver.Run(10ms);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
    driver.Speed(115200);
    driver.Run(1ms);
    driver.Send("\xC1");
    EXPECT_EQ(driver.Run(10ms).back(), 'K');
}

TEST(StrictBaud, AnUnknownSpeedAndALenientDeviceHearEverything)
{
    DeviceDriver unknown(Strict(9600));
    EXPECT_TRUE(unknown.Command("#CFG").starts_with("ver,"));
    DeviceOptions lenient = QuietOptions();
    lenient.config.uartRate = 9600;
    DeviceDriver driver(lenient);
    EXPECT_TRUE(Probe(driver, 2400).starts_with("ver,"));
}

}  // namespace
}  // namespace tv::sim::test
