#pragma once
// What the tests need of the operating system that only POSIX has. A test that cannot be made
// on the system it runs on skips, saying why.
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#define TV_SKIP_WITHOUT_FIFOS() GTEST_SKIP() << "Windows has no named pipes in the file system"
#else
#include <sys/stat.h>
#define TV_SKIP_WITHOUT_FIFOS() (void)0
#endif

#define TV_SKIP_WITHOUT_SYMLINKS(folder)                                                      \
    do {                                                                                     \
        if (!::tv::test::SymlinksWork(folder))                                               \
            GTEST_SKIP() << "symbolic links cannot be made here";                           \
    } while (false)

namespace tv::test {

// A named pipe at `path`: opening it for reading holds until a writer comes.
inline bool MakeFifo(const std::filesystem::path& path)
{
#ifdef _WIN32
    (void)path;
    return false;
#else
    return ::mkfifo(path.c_str(), 0600) == 0;
#endif
}

// Whether symbolic links can be made in `folder`: Windows allows them only to some users, and
// MinGW's library makes none.
inline bool SymlinksWork(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path probe = folder / "tv-link-probe";
    std::filesystem::create_symlink("target", probe, error);
    if (error)
        return false;
    std::filesystem::remove(probe, error);
    return true;
}

// remove_all that also takes read-only files, which Windows refuses to delete.
inline void RemoveAll(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (!it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder, error);
}

}  // namespace tv::test
