// The bootloader: its announcement, its greeting, the page protocol and the image it keeps.
#include <gtest/gtest.h>

#include "DeviceDriver.h"
#include "sim/Bootloader.h"

namespace tv::sim::test {
namespace {

// The length is passed explicitly, making this one byte with the value 0xC1.
const std::string Greet("\xC1", 1);

// A page as the update file holds it: a header and eight blocks with recognisable bytes.
std::string FilePage(int page)
{
    std::string bytes;
    // Page 0 begins 0, 7, 14, 21, 28 and page 1 begins 31, 38. Because 7 is odd, 256 successive
    // bytes are all different, so a shifted, swapped or misplaced packet shows up in the image.
    for (std::size_t i = 0; i < PageHeaderSize + BlocksPerPage * BlockSize; ++i)
        bytes += static_cast<char>((i * 7 + static_cast<std::size_t>(page) * 31) & 0xFF);
    return bytes;
}

// The same bytes cut in the pieces the program sends, bytes 3 and 4 of each exchanged.
std::vector<std::string> Wire(const std::string& page)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // k = -1 stands for the header and 0 to 7 for the blocks, giving nine pieces. The fault cases
    // use the same numbering.
    for (int k = -1; k < BlocksPerPage; ++k) {
        const std::size_t size = k < 0 ? PageHeaderSize : BlockSize;
        std::string piece = page.substr(at, size);
        // The image is later compared with the unswapped page, so the device has to undo this
        // exchange. In the header of page 0 the values 21 and 28 change places.
        std::swap(piece[3], piece[4]);
        pieces.push_back(piece);
        at += size;
    }
    return pieces;
}

// The 100 ms run covers the announcement due about 50 ms after the restart. The device is then
// waiting for a greeting, and the caller has to send it before bootloaderWaitMs has passed.
DeviceDriver InBootloader(DeviceOptions options = QuietOptions())
{
    DeviceDriver driver(std::move(options));
    EXPECT_EQ(driver.Command("#RESET", 100ms), "booting\r\n");
    return driver;
}

class Greeting : public ::testing::TestWithParam<int> {};

TEST_P(Greeting, CarriesTheGenerationInTheHighBitsOfItsSecondByte)
{
    DeviceOptions options = QuietOptions();
    options.hardwareGeneration = GetParam();
    DeviceDriver driver = InBootloader(options);
    driver.Send(Greet);
    const std::string greeting = driver.Run(10ms);
    ASSERT_GE(greeting.size(), 5u);
    // The cast matters where char is signed: generation 15 sets the top bit, and shifting a
    // negative value would give -1 and not 15.
    EXPECT_EQ(static_cast<unsigned char>(greeting[1]) >> 4, GetParam());
    EXPECT_NE(greeting.find('K'), std::string::npos);
    EXPECT_EQ(greeting, BootGreeting(GetParam()));
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Update);
}

// 0 and 15 are the ends of what four bits can hold.
INSTANTIATE_TEST_SUITE_P(Generations, Greeting, ::testing::Values(0, 2, 3, 5, 15));

TEST(Bootloader, AnnouncesItselfAtItsOwnRateShortlyAfterTheRestart)
{
    DeviceOptions options = QuietOptions();
    // Differs from the bootloader's own 115200, so the test can see the rate change.
    options.config.uartRate = 9600;
    DeviceDriver driver(options);
    driver.Send("#RESET\r\n");
    // The rate has switched by 49 ms although nothing has been sent yet. The nine bytes of the
    // announcement need under 1 ms at 115200, so they fit in the next 5 ms.
    EXPECT_EQ(driver.Run(49ms), "");
    EXPECT_EQ(driver.device.UartRate(), 115200);
    EXPECT_EQ(driver.Run(5ms), "booting\r\n");
}

TEST(Bootloader, StartsTheApplicationWhenNotGreetedInTime)
{
    DeviceOptions options = QuietOptions();
    // Announced at about 50 ms, the bootloader gives up at about 250 ms. The two checks fall at
    // 100 + 100 = 200 ms, still waiting, and at 300 ms, when the application runs.
    options.bootloaderWaitMs = 200;
    DeviceDriver driver = InBootloader(options);  // announced about 50 ms in
    EXPECT_EQ(driver.Command("#CFG", 100ms), "");  // not for the bootloader
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Bootloader);
    driver.Run(100ms);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Fms);
    EXPECT_TRUE(driver.Command("#CFG").starts_with("ver,"));
    EXPECT_EQ(driver.device.Greetings(), 0);
}

TEST(Bootloader, StartsTheApplicationWhenTheUploadFallsSilent)
{
    DeviceOptions options = QuietOptions();
    options.bootloaderIdleMs = 1000;
    DeviceDriver driver = InBootloader(options);
    driver.Send(Greet);
    // The limit is 1000 ms without input: at 999 ms the update mode still holds, and at 1001 ms
    // the application has started.
    driver.Run(999ms);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Update);
    driver.Run(2ms);
    EXPECT_EQ(driver.device.Mode(), DeviceMode::Fms);
}

TEST(Upload, AcknowledgesEveryHeaderAndBlockAndKeepsTheImageInFileOrder)
{
    DeviceDriver driver = InBootloader();
    driver.Send(Greet);
    driver.Run(10ms);
    std::string file;
    for (int page = 0; page < 2; ++page) {
        file += FilePage(page);
        for (const std::string& piece : Wire(FilePage(page))) {
            driver.Send(piece);
            // One K for each piece, and nothing more: nine for a page, eighteen for the two.
            EXPECT_EQ(driver.Run(20ms), "K");
        }
    }
    // Compares with the file's bytes and not with those sent, which proves that the swap is undone
    // and the headers are kept too.
    EXPECT_EQ(driver.device.UpdateImage(), file);
    EXPECT_EQ(driver.device.UpdatePagesCompleted(), 2);
}

TEST(Upload, BytesSplitAnywhereMakeTheSamePackets)
{
    DeviceDriver driver = InBootloader();
    driver.Send(Greet);
    driver.Run(10ms);
    std::string wire;
    for (const std::string& piece : Wire(FilePage(0)))
        wire += piece;
    std::string answers;
    // Pieces of 37 bytes don't match the 198-byte blocks, so single sends carry the end of one
    // packet and the start of the next. The device must collect bytes by count and not rely on how
    // they were delivered.
    for (std::size_t at = 0; at < wire.size(); at += 37) {
        driver.Send(wire.substr(at, 37));
        answers += driver.Run(1ms);
    }
    EXPECT_EQ(answers, "KKKKKKKKK");
    EXPECT_EQ(driver.device.UpdateImage(), FilePage(0));
}

struct FaultCase {
    BootFault fault;
    std::vector<std::string> answers;  // to successive transmissions of the faulty packet
};

// Each fault names a page, a block (-1 for the header) and the answers to give in turn. Once they
// are used up the packet is acknowledged, so {N} leads to "N", "K". An early K ends the matter,
// and the N listed behind it is not reached.
const FaultCase Faults[] = {
    {{0, -1, {BootAnswer::N}}, {"N", "K"}},
    {{0, -1, {BootAnswer::Silence, BootAnswer::Silence}}, {"", "", "K"}},
    {{0, 3, {BootAnswer::N, BootAnswer::N, BootAnswer::N}}, {"N", "N", "N", "K"}},
    {{1, 7, {BootAnswer::Silence, BootAnswer::N}}, {"", "N", "K"}},
    {{1, -1, {BootAnswer::K, BootAnswer::N}}, {"K"}},  // accepted at once: no retry to answer
};

class UploadFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(UploadFault, AnswersAsChosenAndKeepsOnlyAcceptedPackets)
{
    const FaultCase& c = GetParam();
    DeviceOptions options = QuietOptions();
    options.bootFaults = {c.fault};
    DeviceDriver driver = InBootloader(options);
    driver.Send(Greet);
    driver.Run(10ms);
    std::string file;
    for (int page = 0; page < 2; ++page) {
        file += FilePage(page);
        const auto pieces = Wire(FilePage(page));
        for (int k = -1; k < BlocksPerPage; ++k) {
            const bool faulty = page == c.fault.page && k == c.fault.block;
            const std::vector<std::string> expected = faulty ? c.answers : std::vector<std::string>{"K"};
            for (const std::string& answer : expected) {
                // The same bytes are sent again after N or silence, as a retry would do. Adding 1
                // turns the header's -1 into index 0.
                driver.Send(pieces[static_cast<std::size_t>(k + 1)]);
                EXPECT_EQ(driver.Run(500ms), answer) << "page " << page << " block " << k;
            }
        }
    }
    // file holds each packet once, however often it was sent, so a refused transmission must leave
    // no trace in the image.
    EXPECT_EQ(driver.device.UpdateImage(), file);
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFault, ::testing::ValuesIn(Faults));

TEST(Upload, AHalfPacketLeftTooLongIsDropped)
{
    DeviceDriver driver = InBootloader();
    driver.Send(Greet);
    driver.Run(10ms);
    const std::string header = Wire(FilePage(0)).front();
    // If these 3 bytes were still held after the 400 ms pause, the header sent next would be read
    // 3 bytes out of step and the image would differ.
    driver.Send(header.substr(0, 3));
    driver.Run(400ms);
    driver.Send(header);
    EXPECT_EQ(driver.Run(20ms), "K");
    EXPECT_EQ(driver.device.UpdateImage(), FilePage(0).substr(0, PageHeaderSize));
}

TEST(Upload, ANewGreetingStartsANewImage)
{
    DeviceDriver driver = InBootloader();
    driver.Send(Greet);
    // Greeting and header go out back to back without a run between them, so the device must treat
    // the bytes behind the greeting as upload data.
    driver.Send(Wire(FilePage(0)).front());
    driver.Run(10ms);
    EXPECT_EQ(driver.device.UpdateImage().size(), PageHeaderSize);
    driver.device.PowerCycle();
    // The power cycle is carried out during this run, which also takes in the announcement; a
    // greeting sent earlier would not find the bootloader waiting.
    driver.Run(100ms);
    driver.Send(Greet);
    driver.Run(10ms);
    EXPECT_EQ(driver.device.UpdateImage(), "");
    // The count of greetings outlives the power cycle, whereas the image starts over.
    EXPECT_EQ(driver.device.Greetings(), 2);
}

TEST(Upload, PacedInputIsAnsweredOnlyAfterTheBytesTimeOnTheLine)
{
    DeviceOptions options = QuietOptions();
    options.paceInput = true;
    DeviceDriver driver = InBootloader(options);
    driver.Speed(115200);
    driver.Send(Greet);
    driver.Run(10ms);
    const std::vector<std::string> pieces = Wire(FilePage(0));
    driver.Send(pieces[0]);
    // Collects the header's K, so that it can't be taken for the answer to the first block.
    driver.Run(10ms);
    // A block is 198 bytes of ten bits: 17.2 ms at 115200 before the bootloader has it all.
    driver.Send(pieces[1]);
    EXPECT_EQ(driver.Run(17ms), "");
    EXPECT_EQ(driver.Run(1ms), "K");
    // Two blocks written at once come in one after the other.
    driver.Send(pieces[2] + pieces[3]);
    // The blocks need about 17.2 ms each, so they are complete at 17.2 and 34.4 ms. The runs end
    // at 17, 18, 34 and 36 ms, so each K must fall in its own short window.
    EXPECT_EQ(driver.Run(17ms), "");
    EXPECT_EQ(driver.Run(1ms), "K");
    EXPECT_EQ(driver.Run(16ms), "");
    EXPECT_EQ(driver.Run(2ms), "K");
}

}  // namespace
}  // namespace tv::sim::test
