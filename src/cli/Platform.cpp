#include "cli/Platform.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tv::cli {

#ifdef _WIN32

bool StandardInputIsTerminal()
{
    return ::_isatty(::_fileno(stdin)) != 0;
}

bool StandardErrorIsTerminal()
{
    return ::_isatty(::_fileno(stderr)) != 0;
}

AppendingFile OpenAppending(const QString& path)
{
    AppendingFile file;
    file.fd = ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                       _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
    if (file.fd < 0) {
        file.error = errno;
        return file;
    }
    struct _stat64 info {};
    if (::_fstat64(file.fd, &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG) {
        ::_close(file.fd);
        file.fd = -1;
        file.plainFile = false;
    }
    return file;
}

int AppendWhole(int fd, std::string_view bytes)
{
    const int written = ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (written == static_cast<int>(bytes.size()))
        return 0;
    const int error = written < 0 ? errno : ENOSPC;
    if (written > 0) {
        struct _stat64 info {};
        const __int64 end = ::_lseeki64(fd, 0, SEEK_CUR);
        if (end >= written && ::_fstat64(fd, &info) == 0 && info.st_size == end)
            (void)::_chsize_s(fd, end - written);
    }
    return error;
}

void CloseAppending(int fd)
{
    ::_close(fd);
}

void WriteText(std::FILE* file, std::string_view text)
{
    std::fflush(file);
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    // A line that already ends in CR LF (a configuration file's text) keeps it.
    char previous = 0;
    for (char c : text) {
        if (c == '\n' && previous != '\r')
            lines += '\r';
        lines += c;
        previous = c;
    }
    const int fd = ::_fileno(file);
    const int mode = ::_setmode(fd, _O_BINARY);
    std::string_view rest = lines;
    while (!rest.empty()) {
        const int written = ::_write(fd, rest.data(), static_cast<unsigned>(rest.size()));
        if (written <= 0)
            break;  // a closed output: as fwrite, nothing to say it to
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (mode != -1)
        ::_setmode(fd, mode);
}

#else

bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

AppendingFile OpenAppending(const QString& path)
{
    AppendingFile file;
    file.fd = ::open(QFile::encodeName(path).constData(),
                     O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (file.fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) == 0 && !S_ISREG(info.st_mode)) {
        ::close(file.fd);
        file.fd = -1;
        file.plainFile = false;
    }
    return file;
}

int AppendWhole(int fd, std::string_view bytes)
{
    ssize_t written;
    do
        written = ::write(fd, bytes.data(), bytes.size());
    while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size()))
        return 0;
    const int error = written < 0 ? errno : ENOSPC;
    // A full disk may take part of the line: take it back while it is still the file's end.
    if (written > 0) {
        struct stat info {};
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        if (end >= written && ::fstat(fd, &info) == 0 && info.st_size == end)
            (void)::ftruncate(fd, end - written);
    }
    return error;
}

void CloseAppending(int fd)
{
    ::close(fd);
}

void WriteText(std::FILE* file, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

#endif

}  // namespace tv::cli
