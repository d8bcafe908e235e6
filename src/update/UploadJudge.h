#pragma once
// Judges the bootloader's answers to a page header (the page erase) or to a block, the way the
// upload counts its attempts: up to six transmissions, "K" accepts, "N" costs an extra attempt,
// and for a block an answer of more than 10 bytes without "K" ends the exchange at once.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

enum class UploadPacket { PageHeader, Block };

enum class PacketOutcome { SendAgain, Accepted, Refused };

struct PacketVerdict {
    PacketOutcome outcome = PacketOutcome::SendAgain;
    // A line for the update log, empty when there is none.
    std::string logMessage;
    // A pause before the next transmission, in milliseconds.
    int pauseMs = 0;
};

class PacketJudge {
public:
    explicit PacketJudge(UploadPacket packet) : packet_(packet) {}

    // One transmission of the packet is about to go out.
    void Sending() { ++attempt_; }
    // The answer to the latest transmission: the first non-empty read, or nothing when the wait
    // ran out. Never SendAgain without a Sending first.
    PacketVerdict Judge(std::string_view answer);

    int Attempt() const { return attempt_; }

    // Quiet pause before each block goes out, and the pause after an "N" to a block.
    static constexpr int BlockLeadMs = 10;
    static constexpr int BlockRefusalPauseMs = 350;
    // The wait for each answer, in ticks of the 100 ms reply timer.
    static constexpr int AnswerTicks = 5;

private:
    UploadPacket packet_;
    std::uint8_t attempt_ = 0;  // 100 once accepted
};

}  // namespace tv
