/*
 * Plays the receiving side of an upload: it cuts the incoming bytes into packets, answers each
 * full one and keeps those answered "K" as one image. The state is the packet in hand plus a page
 * and block position, where block -1 is the header and 0 to 7 are the blocks. Only a "K" moves
 * that position on, so a refused or ignored packet is expected again.
 */
#include "sim/Bootloader.h"

#include <algorithm>

namespace tv::sim {

namespace {

constexpr std::size_t MaxImage = 32 * 1024 * 1024;

std::string SwapBack(std::string packet)
{
    std::swap(packet[3], packet[4]);
    return packet;
}

}  // namespace

std::string BootGreeting(int hardwareGeneration)
{
    // Keeps the shifted value within one byte: generation 2 gives 0x21.
    const int generation = std::clamp(hardwareGeneration, 0, 15);
    std::string greeting;
    greeting += static_cast<char>(0xB1);                   // bootloader family
    greeting += static_cast<char>(generation << 4 | 0x1);  // generation, bootloader revision
    greeting += static_cast<char>(0x03);
    greeting += static_cast<char>(0x04);
    greeting += 'K';
    return greeting;
}

void Bootloader::Begin()
{
    packet_.clear();
    page_ = 0;
    block_ = -1;
    pagesStarted_ = 0;
    image_.clear();
    attempts_.clear();
}

std::string Bootloader::Answer(int block, const std::vector<BootFault>& faults)
{
    // Counts on every call, so answers {N, Silence} for a block give "N", then nothing, then "K"
    // from the third try on.
    const int attempt = attempts_[{page_, block}]++;
    for (const BootFault& fault : faults)
        if (fault.page == page_ && fault.block == block &&
            attempt < static_cast<int>(fault.answers.size())) {
            switch (fault.answers[static_cast<std::size_t>(attempt)]) {
            case BootAnswer::K: return "K";
            case BootAnswer::N: return "N";
            case BootAnswer::Silence: return "";
            }
        }
    return "K";
}

std::string Bootloader::Receive(std::string_view bytes, Clock::time_point now,
                                const std::vector<BootFault>& faults)
{
    // The timeout measures the gap since the last bytes came, not the age of the packet.
    if (!packet_.empty() && now - last_ >= PacketTimeout)
        packet_.clear();
    last_ = now;
    std::string answers;
    while (!bytes.empty()) {
        const std::size_t size = block_ < 0 ? PageHeaderSize : BlockSize;
        const std::size_t take = std::min(size - packet_.size(), bytes.size());
        packet_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (packet_.size() < size)
            break;
        const std::string answer = Answer(block_, faults);
        if (answer == "K") {
            // Past the limit, packets are still answered and counted but no longer kept.
            if (image_.size() < MaxImage)
                image_ += SwapBack(packet_);
            if (block_ < 0)
                ++pagesStarted_;
            if (++block_ == BlocksPerPage) {
                ++page_;
                block_ = -1;
                attempts_.clear();  // only the page in hand is ever asked about
            }
        }
        // Cleared after a refusal too, so that a resend starts a fresh packet.
        packet_.clear();
        answers += answer;
    }
    return answers;
}

}  // namespace tv::sim
