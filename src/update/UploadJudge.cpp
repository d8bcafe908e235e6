/*
 * Keeps one running count for a packet: Sending adds one per transmission, Judge adds another for
 * an "N" or sets 100 for a "K", and the count alone decides between sending again, accepted and
 * refused.
 */
#include "update/UploadJudge.h"

#include "update/UploadTexts.h"

namespace tv {

namespace {

constexpr std::uint8_t Accepted = 100;
constexpr std::uint8_t LastAttempt = 5;

bool Contains(std::string_view answer, char c)
{
    return answer.find(c) != std::string_view::npos;
}

}  // namespace

PacketVerdict PacketJudge::Judge(std::string_view answer)
{
    PacketVerdict verdict;
    if (packet_ == UploadPacket::PageHeader) {
        if (Contains(answer, 'K'))
            attempt_ = Accepted;
        if (Contains(answer, 'N'))
            ++attempt_;
    } else {
        if (answer.size() > 10)
            attempt_ = LastAttempt + 1;
        if (Contains(answer, 'K'))
            attempt_ = Accepted;
        if (Contains(answer, 'N')) {
            verdict.logMessage = std::string(upload_text::BlockRetry) + std::to_string(attempt_);
            ++attempt_;
            verdict.pauseMs = BlockRefusalPauseMs;
        }
    }
    // Silence is sent again until the sixth transmission; an "N" each time makes the count 2, 4,
    // 6, so the third is the last.
    if (attempt_ <= LastAttempt)
        verdict.outcome = PacketOutcome::SendAgain;
    else
        verdict.outcome = attempt_ == Accepted ? PacketOutcome::Accepted : PacketOutcome::Refused;
    return verdict;
}

}  // namespace tv
