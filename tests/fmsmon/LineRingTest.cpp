/*
 * Pushes numbered strings into a LineRing with a fixed limit and compares what is left, oldest
 * first, with a list worked out from the limit and the numbers pushed and popped. Also checks that
 * a cleared ring can be filled again.
 */
#include "fmsmon/LineRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tv::LineRing;

namespace {

std::vector<std::string> Items(const LineRing<std::string>& ring)
{
    std::vector<std::string> items;
    for (std::size_t i = 0; i < ring.Size(); ++i)
        items.push_back(ring[i]);
    return items;
}

}  // namespace

TEST(LineRing, KeepsTheNewestItemsInTheirOrder)
{
    struct Case {
        std::size_t limit;
        int pushed;
        int popped;
    };
    // Through growth, past the limit, and around the end of the slots more than once.
    for (const Case c : {Case{3, 2, 0}, Case{3, 3, 0}, Case{3, 8, 0}, Case{100, 250, 0},
                         Case{100, 250, 40}, Case{64, 65, 1}, Case{5, 12, 5}}) {
        LineRing<std::string> ring(c.limit);
        int dropped = 0;
        // PushBack returns true when a full ring gives up its oldest item, so the sum must equal
        // the pushes beyond the limit.
        for (int i = 0; i < c.pushed; ++i)
            dropped += ring.PushBack(std::to_string(i)) ? 1 : 0;
        for (int i = 0; i < c.popped; ++i)
            ring.PopFront();
        const int kept = std::min<int>(c.pushed, static_cast<int>(c.limit));
        EXPECT_EQ(dropped, c.pushed - kept) << c.limit << " " << c.pushed;
        std::vector<std::string> expected;
        // With limit 100, 250 pushed and 40 popped, 100 are kept, 150 dropped, and items 190 to
        // 249 remain.
        for (int i = c.pushed - kept + c.popped; i < c.pushed; ++i)
            expected.push_back(std::to_string(i));
        EXPECT_EQ(Items(ring), expected) << c.limit << " " << c.pushed << " " << c.popped;
        // One more push must work on a full ring, a partly popped one and, after {5, 12, 5}, an
        // emptied one.
        ring.PushBack("next");
        EXPECT_EQ(ring.Back(), "next");
        EXPECT_LE(ring.Size(), c.limit);
    }
}

TEST(LineRing, ClearEmptiesAndTheRingFillsAgain)
{
    LineRing<std::string> ring(4);
    // Five pushes into four slots, so Clear meets a ring that has already dropped an item.
    for (const char* item : {"a", "b", "c", "d", "e"})
        ring.PushBack(item);
    ring.Clear();
    EXPECT_TRUE(ring.Empty());
    ring.PushBack("f");
    ring.PushBack("g");
    EXPECT_EQ(Items(ring), (std::vector<std::string>{"f", "g"}));
}
