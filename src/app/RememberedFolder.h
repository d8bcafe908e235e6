#pragma once
// The folder a file dialog remembers after the user chose a file.
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// The folder part of `path` with its trailing separator ("/" or "\"), when it is longer than five
// characters (UTF-8 characters); otherwise nullopt and the remembered folder stays as it was. So a
// drive root such as C:\ or a short folder such as C:\a\ is never remembered.
std::optional<std::string> RememberedFolder(std::string_view path);

}  // namespace tv
