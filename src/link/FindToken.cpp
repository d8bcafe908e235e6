/*
 * Finds a token in a text and reports its place counted from 1.
 */
#include "link/FindToken.h"

#include <climits>

namespace tv {

int FindTokenAfter(std::string_view token, std::string_view text, int after)
{
    if (token.empty() || text.empty())
        return -1;
    // Position p > after means 0-based index >= after.
    const std::size_t from = after < 0 ? 0 : static_cast<std::size_t>(after);
    if (from >= text.size())
        return -1;
    // For "ab" in "abab" with after 1, the search starts at index 1, finds index 2 and returns 3.
    const std::size_t index = text.find(token, from);
    if (index == std::string_view::npos || index >= static_cast<std::size_t>(INT_MAX))
        return -1;
    return static_cast<int>(index) + 1;
}

}  // namespace tv
