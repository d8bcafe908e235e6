#include "app/Platform.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tv {

bool FolderAllowsWriting(const std::filesystem::path& folder)
{
#ifdef _WIN32
    // Windows has no search permission to ask for; 2 asks for writing (a read-only folder fails).
    return ::_waccess(folder.c_str(), 2) == 0;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace tv
