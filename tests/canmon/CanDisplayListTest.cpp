#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "canmon/CanDisplayList.h"
#include "canmon/StreamFrame.h"
#include "support/HexBytes.h"

namespace tv {
namespace {

StreamFrameTexts TextsOf(const std::string& frame)
{
    StreamFrameTexts texts;
    DescribeStreamFrame(frame, texts);
    return texts;
}

const LocalDateTime Time1{2024, 12, 14, 10, 11, 12, 345};
const LocalDateTime Time2{2024, 12, 14, 10, 11, 13, 0};

// The list as first written: a scan for the key from line 1, and the list step of the decoder.
int LiteralFindDisplayLine(const std::vector<std::string>& lines, std::string_view id)
{
    const std::string key = "  " + std::string(id) + "  ";
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].find(key) != std::string::npos)
            return static_cast<int>(i);
    }
    return 0;
}

void LiteralShowFrame(std::vector<std::string>& lines, const LocalDateTime& time,
                      const StreamFrameTexts& frame)
{
    const int k = LiteralFindDisplayLine(lines, frame.identifier);
    if (k >= 1)
        lines[static_cast<std::size_t>(k)] = FormatDisplayLine(time, frame);
    else if (frame.identifier.find("00 00 0F FF") == std::string::npos)
        lines.push_back(FormatDisplayLine(time, frame));
}

TEST(CanDisplayList, SameIdentifierTwiceLeavesOneLineWithTheLaterFrame)
{
    CanDisplayList list;
    const auto first = TextsOf(testing::Bytes("06 A1 23 AA BB 2F"));
    const auto second = TextsOf(BuildStreamFrame(false, 0x123, "\x01"));
    EXPECT_EQ(list.ShowFrame(Time1, first), CanDisplayList::Placement::Appended);
    EXPECT_EQ(list.ShowFrame(Time2, second), CanDisplayList::Placement::Replaced);
    ASSERT_EQ(list.Lines().size(), 2u);
    EXPECT_EQ(list.Lines()[1], FormatDisplayLine(Time2, second));
    EXPECT_EQ(list.FindDisplayLine("00 00 01 23"), 1);
}

TEST(CanDisplayList, ServiceFrameIsNotListed)
{
    CanDisplayList list;
    list.ShowFrame(Time1, TextsOf(testing::Bytes("06 A1 23 AA BB 2F")));
    const auto service = TextsOf(testing::Bytes("0A AF FF 23 66 6D 73 0D 0A 38"));
    EXPECT_EQ(list.ShowFrame(Time1, service), CanDisplayList::Placement::Service);
    EXPECT_EQ(list.Lines().size(), 2u);
}

TEST(CanDisplayList, HeaderIsNeverMatched)
{
    CanDisplayList list;
    EXPECT_EQ(list.Lines(), std::vector<std::string>{std::string(CanListHeader)});
    // "ID" lies between two runs of spaces in the header.
    EXPECT_EQ(list.FindDisplayLine("ID"), 0);
    EXPECT_EQ(list.FindDisplayLine(""), 0);
    list.ShowFrame(Time1, TextsOf(testing::Bytes("06 A1 23 AA BB 2F")));
    EXPECT_EQ(list.FindDisplayLine("ID"), 0);
    // Any text is looked up as the scan would: four spaces occur in every line's time column.
    EXPECT_EQ(list.FindDisplayLine(""), 1);
    list.Clear();
    EXPECT_EQ(list.Lines().size(), 1u);
    EXPECT_EQ(list.FindDisplayLine("00 00 01 23"), 0);
}

TEST(CanDisplayList, StopsGrowingAtItsLimitAndSaysSoOnce)
{
    CanDisplayList list;
    const std::string data(8, '\x55');
    // Above 0xFFF, the service identifier.
    for (std::uint32_t id = 0x10000; id < 0x10000 + CanDisplayList::MaxIdentifiers; ++id)
        ASSERT_EQ(list.ShowFrame(Time1, TextsOf(BuildStreamFrame(true, id, data))),
                  CanDisplayList::Placement::Appended);
    ASSERT_EQ(list.Lines().size(), CanDisplayList::MaxIdentifiers + 1);

    const auto newcomer = TextsOf(BuildStreamFrame(true, 0x1ABCDEF0, data));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.ShowFrame(Time1, newcomer), CanDisplayList::Placement::NotListed);
    ASSERT_EQ(list.Lines().size(), CanDisplayList::MaxIdentifiers + 2);
    EXPECT_EQ(list.Lines().back(), CanDisplayList::FullNotice);
    EXPECT_EQ(list.FindDisplayLine(newcomer.identifier), 0);

    // Identifiers already listed still update in place, and service frames still count as such.
    const auto known = TextsOf(BuildStreamFrame(true, 0x10007, "\x01"));
    EXPECT_EQ(list.ShowFrame(Time2, known), CanDisplayList::Placement::Replaced);
    EXPECT_EQ(list.Lines()[8], FormatDisplayLine(Time2, known));
    EXPECT_EQ(list.ShowFrame(Time1, TextsOf(BuildStreamFrame(false, ServiceFrameId, "\x11"))),
              CanDisplayList::Placement::Service);
    EXPECT_EQ(list.Lines().size(), CanDisplayList::MaxIdentifiers + 2);

    list.Clear();
    EXPECT_EQ(list.ShowFrame(Time1, newcomer), CanDisplayList::Placement::Appended);
    EXPECT_EQ(list.Lines().size(), 2u);
}

// Random traffic through the list and through the literal scan must leave the same lines and
// give the same answers, also for queries that are no identifier text.
TEST(CanDisplayList, BehavesExactlyLikeTheLiteralScan)
{
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 10; ++round) {
        std::vector<std::string> queries = {"", "ID", "Len", "00 00 0f ff", " 00 00 01 23", "8",
                                            "00 00 01", "11  00", "   8   "};
        CanDisplayList list;
        std::vector<std::string> literal(1, std::string(CanListHeader));
        const int identifiers = 1 + pick(40);
        for (int i = 0; i < 200; ++i) {
            // Small identifiers so that 11-bit and 29-bit frames share identifier texts, and the
            // service identifier now and then.
            const bool extended = pick(2) == 0;
            const std::uint32_t id = pick(10) == 0 ? ServiceFrameId
                                                   : static_cast<std::uint32_t>(pick(identifiers));
            std::string data(static_cast<std::size_t>(pick(extended ? 9 : 12)), '\0');
            for (char& c : data)
                c = static_cast<char>(pick(256));
            const auto frame = TextsOf(BuildStreamFrame(extended, id, data));
            const LocalDateTime time{2024, 1 + pick(12), 1 + pick(28), pick(24), pick(60),
                                     pick(60), pick(1000)};
            list.ShowFrame(time, frame);
            LiteralShowFrame(literal, time, frame);
            queries.push_back(frame.identifier);
        }
        ASSERT_EQ(list.Lines(), literal);
        for (const std::string& query : queries)
            ASSERT_EQ(list.FindDisplayLine(query), LiteralFindDisplayLine(literal, query)) << query;
    }
}

}  // namespace
}  // namespace tv
