#pragma once
// The bootloader's update protocol after its greeting: a 6-byte page header, then eight 198-byte
// blocks, each answered "K" (or "N", or nothing, where a test wants it). The accepted headers and
// blocks are kept with their bytes 3 and 4 put back in file order.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/DeviceOptions.h"
#include "sim/SerialDevice.h"

namespace tv::sim {

inline constexpr std::size_t PageHeaderSize = 6;
inline constexpr std::size_t BlockSize = 198;
inline constexpr int BlocksPerPage = 8;

// The greeting answered to 0xC1: four bytes (the generation in the high four bits of the second)
// and "K".
std::string BootGreeting(int hardwareGeneration);

class Bootloader {
public:
    // A new upload: forgets the kept image and the attempts.
    void Begin();
    // Bytes of the upload; returns the answers.
    std::string Receive(std::string_view bytes, Clock::time_point now,
                        const std::vector<BootFault>& faults);

    const std::string& Image() const { return image_; }
    // Pages whose header was accepted.
    int PagesStarted() const { return pagesStarted_; }
    // Pages whose eight blocks were all accepted.
    int PagesCompleted() const { return page_; }

    // A packet left unfinished this long is dropped.
    static constexpr auto PacketTimeout = std::chrono::milliseconds(300);

private:
    std::string Answer(int block, const std::vector<BootFault>& faults);

    std::string packet_;
    Clock::time_point last_{};
    int page_ = 0;
    int block_ = -1;  // -1: the page header is expected
    int pagesStarted_ = 0;
    std::string image_;
    std::map<std::pair<int, int>, int> attempts_;
};

}  // namespace tv::sim
