#include <gtest/gtest.h>

#include "link/FindToken.h"

namespace tv {
namespace {

struct FindCase {
    std::string_view token;
    std::string_view text;
    int after;
    int expected;
};

class FindTokenAfterTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTokenAfterTest, GivesThePositionAfter)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(FindTokenAfter(c.token, c.text, c.after), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTokenAfterTest,
    ::testing::Values(FindCase{"\r\n", "ab\r\ncd\r\n", 3, 7}, FindCase{"\r\n", "ab\r\ncd\r\n", 2, 3},
                      FindCase{"\r\n", "ab\r\ncd\r\n", 7, -1}, FindCase{"", "abc", 0, -1},
                      FindCase{"a", "", 0, -1}, FindCase{",", "a,b,c", 2, 4},
                      // 0 and negative positions find the first occurrence
                      FindCase{",", "a,b,c", 0, 2}, FindCase{",", "a,b,c", -5, 2},
                      // an occurrence may begin inside an earlier one
                      FindCase{"aa", "aaaa", 1, 2}, FindCase{"aa", "aaaa", 3, -1},
                      // the token at the very end, and one longer than the text
                      FindCase{"c", "abc", 2, 3}, FindCase{"abcd", "abc", 0, -1},
                      // case-sensitive, and 8-bit bytes are ordinary characters
                      FindCase{"VER,", "ver,1", 0, -1},
                      FindCase{"\xFF\x00", std::string_view("a\xFF\x00", 3), 0, 2}));

}  // namespace
}  // namespace tv
