#pragma once
// The core's few questions to the operating system, answered for POSIX and for Windows.
#include <filesystem>

namespace tv {

// True when this process may create files in the existing folder `folder`.
bool FolderAllowsWriting(const std::filesystem::path& folder);

}  // namespace tv
