/*
 * Checks which folder of a file's path is worth remembering: the part up to and including the last
 * separator, with either kind of slash, if it is long enough.
 */
#include <gtest/gtest.h>

#include "app/RememberedFolder.h"

namespace tv {
namespace {

TEST(RememberedFolder, OnlyFoldersLongerThanFiveCharacters)
{
    // The limit counts characters, separators included: "C:\a\" has five and is dropped, "C:\ab\"
    // has six and is kept.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"C:\\x.orx", std::nullopt},
        {"C:\\a\\x.orx", std::nullopt},  // five characters
        {"C:\\ab\\x.orx", "C:\\ab\\"},
        {"C:\\configs\\x.orx", "C:\\configs\\"},
        {"/home/u/x.orx", "/home/u/"},
        {"/abc/x", std::nullopt},
        {"/abcd/x", "/abcd/"},
        {"/\xC3\xA9\xC3\xA9\xC3\xA9/x", std::nullopt},  // five characters in eight bytes
        {"x.orx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(RememberedFolder(path), folder) << path;
}

}  // namespace
}  // namespace tv
