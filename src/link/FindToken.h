#pragma once
#include <string_view>

namespace tv {

// 1-based position of the first occurrence of `token` in `text` that starts at a position greater
// than `after`, or -1. An empty token or text gives -1; `after` may be 0 or negative.
int FindTokenAfter(std::string_view token, std::string_view text, int after);

// Whether `token` occurs anywhere in `text` (the waits' test).
inline bool ContainsToken(std::string_view text, std::string_view token)
{
    return FindTokenAfter(token, text, 0) > 0;
}

}  // namespace tv
