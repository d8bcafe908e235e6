// The judge of the bootloader's answers, the update log's texts and the progress text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/UploadJudge.h"
#include "update/UploadTexts.h"

namespace tv {
namespace {

struct Exchange {
    PacketOutcome outcome = PacketOutcome::SendAgain;
    int transmissions = 0;
    std::vector<std::string> log;
    int pausedMs = 0;
};

// Drives the judge as the upload does; transmissions beyond `answers` meet silence.
Exchange Drive(UploadPacket packet, const std::vector<std::string>& answers)
{
    PacketJudge judge(packet);
    Exchange exchange;
    while (exchange.outcome == PacketOutcome::SendAgain && exchange.transmissions < 50) {
        judge.Sending();
        const auto n = static_cast<std::size_t>(exchange.transmissions++);
        const PacketVerdict verdict = judge.Judge(n < answers.size() ? answers[n] : "");
        if (!verdict.logMessage.empty())
            exchange.log.push_back(verdict.logMessage);
        exchange.pausedMs += verdict.pauseMs;
        exchange.outcome = verdict.outcome;
    }
    return exchange;
}

std::string Retry(int attempt)
{
    return "ERROR : in sending block  , reties : " + std::to_string(attempt);
}

const std::string Long11 = "0123456789A";  // more than 10 bytes, no K or N

TEST(PacketJudge, AnswersToAPageHeader)
{
    const struct {
        std::vector<std::string> answers;
        PacketOutcome outcome;
        int transmissions;
    } cases[] = {
        {{"K"}, PacketOutcome::Accepted, 1},
        {{"", "", "K"}, PacketOutcome::Accepted, 3},
        {{}, PacketOutcome::Refused, 6},
        // an "N" counts as one more attempt: three in a row end the handshake
        {{"N", "N", "N"}, PacketOutcome::Refused, 3},
        {{"N", "K"}, PacketOutcome::Accepted, 2},
        {{"N", "", "", "K"}, PacketOutcome::Accepted, 4},
        {{"N", "", "", "", "K"}, PacketOutcome::Accepted, 5},
        {{"N", "", "", "", "", "K"}, PacketOutcome::Refused, 5},
        // "K" and "N" together end the handshake with its failure
        {{"KN"}, PacketOutcome::Refused, 1},
        // a long answer is nothing special for a header
        {{Long11, "K"}, PacketOutcome::Accepted, 2},
        {{std::string("\x00K", 2)}, PacketOutcome::Accepted, 1},
    };
    for (const auto& c : cases) {
        const Exchange exchange = Drive(UploadPacket::PageHeader, c.answers);
        EXPECT_EQ(exchange.outcome, c.outcome) << ::testing::PrintToString(c.answers);
        EXPECT_EQ(exchange.transmissions, c.transmissions) << ::testing::PrintToString(c.answers);
        EXPECT_TRUE(exchange.log.empty());
        EXPECT_EQ(exchange.pausedMs, 0);
    }
}

TEST(PacketJudge, AnswersToABlock)
{
    const struct {
        std::vector<std::string> answers;
        PacketOutcome outcome;
        int transmissions;
        std::vector<std::string> log;
    } cases[] = {
        {{"K"}, PacketOutcome::Accepted, 1, {}},
        // silence: six transmissions, then the failure, no "reties" line
        {{}, PacketOutcome::Refused, 6, {}},
        {{"N", "N", "N"}, PacketOutcome::Refused, 3, {Retry(1), Retry(3), Retry(5)}},
        {{"N", "K"}, PacketOutcome::Accepted, 2, {Retry(1)}},
        {{"", "N", "K"}, PacketOutcome::Accepted, 3, {Retry(2)}},
        // more than 10 bytes without "K" ends the block at once; with a "K" it is an acceptance
        {{Long11}, PacketOutcome::Refused, 1, {}},
        {{Long11 + "K"}, PacketOutcome::Accepted, 1, {}},
        {{"0123456789", "K"}, PacketOutcome::Accepted, 2, {}},
        {{Long11 + "N"}, PacketOutcome::Refused, 1, {Retry(6)}},
        {{"KN"}, PacketOutcome::Refused, 1, {Retry(100)}},
    };
    for (const auto& c : cases) {
        const Exchange exchange = Drive(UploadPacket::Block, c.answers);
        EXPECT_EQ(exchange.outcome, c.outcome) << ::testing::PrintToString(c.answers);
        EXPECT_EQ(exchange.transmissions, c.transmissions) << ::testing::PrintToString(c.answers);
        EXPECT_EQ(exchange.log, c.log) << ::testing::PrintToString(c.answers);
        EXPECT_EQ(exchange.pausedMs, 350 * static_cast<int>(c.log.size()));
    }
}

TEST(UploadTexts, LogStampVersionLineAndBoxes)
{
    EXPECT_EQ(UpdateLogStamp(2024, 3, 7, 9, 5, 1), "[07/03/2024 09:05:01] ");
    EXPECT_EQ(UpdateLogStamp(987, 12, 31, 23, 59, 59, '.', '.'), "[31.12.0987 23.59.59] ");

    EXPECT_EQ(ProbedVersionLine("junk\r\nver,ORVEX-FMS_HW3_v3.4.44\r\nsbaud,9600"),
              "ver,ORVEX-FMS_HW3_v3.4.44");
    // the first "ver" counts, wherever it is
    EXPECT_EQ(ProbedVersionLine("server\r\nver,x\r\n"), "ver");
    EXPECT_EQ(ProbedVersionLine("ver,ORVEX no line end"), std::nullopt);
    EXPECT_EQ(ProbedVersionLine("\r\nno version"), std::nullopt);

    EXPECT_EQ(upload_text::SingleImageBox("help@example.org"),
              "This UPD is only for version 1 or 2 !\r\nPlease send us an e-mail : "
              "help@example.org ");
}

TEST(UploadTexts, ProgressTellsThePageAndTheTimeLeft)
{
    EXPECT_EQ(UploadProgressText(1, 64, 0), "page 1 of 64");
    // one page done in 220 ms: 63 more take 13.86 s
    EXPECT_EQ(UploadProgressText(2, 64, 220), "page 2 of 64, about 0:14 left");
    EXPECT_EQ(UploadProgressText(64, 64, 63 * 220), "page 64 of 64, about 0:01 left");
    EXPECT_EQ(UploadProgressText(11, 400, 10 * 2000), "page 11 of 400, about 13:00 left");
    EXPECT_EQ(UploadProgressText(3, 10, -1), "page 3 of 10");

    EXPECT_EQ(UploadEndText(true, 64, 64, 14'499), "64 of 64 pages sent in 0:14");
    EXPECT_EQ(UploadEndText(true, 400, 400, 125'600), "400 of 400 pages sent in 2:06");
    EXPECT_EQ(UploadEndText(false, 3, 64, 700), "stopped at page 3 of 64");
}

}  // namespace
}  // namespace tv
