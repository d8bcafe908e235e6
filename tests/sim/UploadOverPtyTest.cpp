// A firmware upload through a real pseudo-terminal, by a plain serial client: the device at 9600
// with strict baud, the client switching to 115200 for the bootloader, as the program does.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "sim/Bootloader.h"
#include "sim/OrvexDevice.h"
#include "sim/PtyHost.h"

namespace tv::sim::test {
namespace {

using namespace std::chrono_literals;

// Carries a firmware section over a real pseudo-terminal, from the first "#CFG" to the finished
// image in the device. LengthField and Pages build a file of three sections, the bootloader's
// greeting tells which one to send, and SerialClient writes it packet by packet, waiting for K
// after each. Device, host and client are declared in that order, so they are torn down from the
// client back. The device is inspected directly only under the host's lock.
class SerialClient {
public:
    explicit SerialClient(const std::string& path)
    {
        // O_NOCTTY keeps the port from becoming the test's controlling terminal; O_NONBLOCK makes
        // reads and writes return at once, so the loops below sleep and try again.
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd_, 0) << path;
    }
    ~SerialClient()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    void Speed(speed_t speed)
    {
        termios settings{};
        tcgetattr(fd_, &settings);
        // Raw mode turns off echo, line editing and line-end translation, which would alter binary
        // packets.
        cfmakeraw(&settings);
        cfsetispeed(&settings, speed);
        cfsetospeed(&settings, speed);
        tcsetattr(fd_, TCSANOW, &settings);
    }
    void Write(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            // A write may take only part of the bytes; the next one starts where it stopped.
            const ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(1ms);
        }
    }
    // Reads until `token` has arrived or the guard runs out (it only catches hangs).
    std::string ReadUntil(const std::string& token, std::chrono::milliseconds guard = 10s)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + guard;
        // The whole text is searched, so a token split over two reads is found. More than the
        // token may come back, and after a timeout whatever did arrive, so callers check the
        // result.
        while (text.find(token) == std::string::npos && std::chrono::steady_clock::now() < end) {
            char chunk[4096];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n > 0)
                text.append(chunk, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(1ms);
        }
        return text;
    }
    void Discard()
    {
        // Lets bytes still on their way arrive, so that the flush drops them as well.
        std::this_thread::sleep_for(20ms);
        tcflush(fd_, TCIOFLUSH);
    }

private:
    int fd_ = -1;
};

std::string LengthField(std::uint64_t value)
{
    std::string field(6, '\0');
    // Filled from the last byte back, highest byte first: 518, or 0x0206, becomes 0 0 0 0 2 6.
    for (int i = 5; i >= 0; --i, value >>= 8)
        field[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    return field;
}

std::string Pages(int count, int seed)
{
    std::string bytes;
    const std::size_t size = static_cast<std::size_t>(count) * (PageHeaderSize + 8 * BlockSize);
    // The i / 7 term keeps the pattern from repeating every 256 bytes, and the seed shifts it, so
    // misplaced data or another section shows up in the comparison.
    for (std::size_t i = 0; i < size; ++i)
        bytes += static_cast<char>((i * 13 + static_cast<std::size_t>(seed) * 101 + i / 7) & 0xFF);
    return bytes;
}

TEST(UploadOverPty, TwoPagesOfTheSectionForGenerationThreeArriveIntact)
{
    // Sections for generations 0-2, 3 and 4, each led by its length field.
    const std::string forGen3 = Pages(2, 3);
    std::string file;
    for (const std::string& pages : {Pages(1, 1), forGen3, Pages(1, 4)})
        file += LengthField(6 + pages.size()) + pages;

    DeviceOptions options;
    options.hardwareGeneration = 3;
    options.strictBaud = true;
    options.config.uartRate = 9600;
    options.config.repeat = {};
    options.bootloaderWaitMs = 2000;
    OrvexDevice device(options);
    PtyHost host(device);
    SerialClient client(host.PortPath());

    client.Speed(B9600);
    client.Discard();
    client.Write("#CFG\r\n");
    EXPECT_NE(client.ReadUntil("sfx,").find("ver,ORVEX-FMS_HW3_v3.4.44-sha"), std::string::npos);

    client.Write("#RESET\r\n");
    // Follows the write at once, so the host may read "#RESET" with the line already at 115200;
    // the device accepts either speed just after a change.
    client.Speed(B115200);
    ASSERT_NE(client.ReadUntil("booting").find("booting"), std::string::npos);
    // Clears what is left of the "booting" line, so the greeting starts at index 0.
    client.Discard();
    client.Write(std::string("\xC1", 1));
    const std::string greeting = client.ReadUntil("K");
    ASSERT_GE(greeting.size(), 2u);
    // The generation sits in the upper four bits of the second byte: 0x30 to 0x3F all give 3.
    const int generation = static_cast<unsigned char>(greeting[1]) >> 4;
    ASSERT_EQ(generation, 3);

    // Skip the sections before this generation's, then send its pages as the program does.
    std::size_t at = 0;
    // Generations 0 to 2 share the first section, so 3 skips one and 4 skips two.
    for (int skip = 0; skip < generation - 2; ++skip) {
        std::uint64_t length = 0;
        for (int i = 0; i < 6; ++i)
            length = length << 8 | static_cast<unsigned char>(file[at + static_cast<std::size_t>(i)]);
        // The length counts its own six bytes, so this lands on the next length field.
        at += length;
    }
    std::uint64_t length = 0;
    for (int i = 0; i < 6; ++i)
        length = length << 8 | static_cast<unsigned char>(file[at + static_cast<std::size_t>(i)]);
    // Taken before stepping over the field, for the same reason.
    const std::size_t end = at + length;
    at += 6;
    int answers = 0;
    while (at < end) {
        // A page is nine packets, a header and eight blocks, so packets 0 and 9 are headers and
        // two pages make 18.
        const std::size_t size = answers % 9 == 0 ? PageHeaderSize : BlockSize;
        std::string piece = file.substr(at, size);
        // Bytes 3 and 4 travel swapped in each packet, yet the image must equal the unswapped
        // pages: the receiving side puts them back.
        std::swap(piece[3], piece[4]);
        client.Write(piece);
        // Exactly one K and nothing else; waiting for it also keeps two packets from running
        // together.
        ASSERT_EQ(client.ReadUntil("K"), "K") << "packet " << answers;
        at += size;
        ++answers;
    }
    EXPECT_EQ(answers, 18);

    auto lock = host.Lock();
    EXPECT_EQ(device.UpdateImage(), forGen3);
    EXPECT_EQ(device.UpdatePagesCompleted(), 2);
    EXPECT_EQ(device.Mode(), DeviceMode::Update);
}

TEST(UploadOverPty, TheDeviceSurvivesThePortClosedAndReopened)
{
    DeviceOptions options;
    options.config.repeat = {};
    OrvexDevice device(options);
    PtyHost host(device);
    for (int round = 0; round < 3; ++round) {
        SerialClient client(host.PortPath());
        client.Speed(B115200);
        // The "#CF" of round 1 gets no answer to wait for; round 2 shows that a full command after
        // it is still understood.
        client.Write(round == 1 ? "#CF" : "#CFG\r\n");  // the second leaves a half command behind
        if (round != 1) {
            EXPECT_NE(client.ReadUntil("sfx,").find("ver,"), std::string::npos) << round;
        }
    }
}

}  // namespace
}  // namespace tv::sim::test
