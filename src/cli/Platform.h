#pragma once
// The command line's calls to the operating system outside Qt, for POSIX and for Windows.
#include <QString>
#include <cstdio>
#include <string_view>

namespace tv::cli {

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// A file that only grows: opened to append, created when missing, never truncated, not handed to
// programs started later. `error` is the system's error number when it did not open; a folder, a
// pipe or a device in its place opens and is closed again, with `plainFile` false.
struct AppendingFile {
    int fd = -1;
    int error = 0;
    bool plainFile = true;
};
AppendingFile OpenAppending(const QString& path);
// Writes `bytes` at the file's end in one call, so that other processes' appends stay apart.
// Returns 0, or the system's error number (ENOSPC for a write cut short). Part of a line that a
// full disk took is taken back while it is still the file's end.
int AppendWhole(int fd, std::string_view bytes);
void CloseAppending(int fd);

// Writes `text` to `file` (standard output or error) and flushes it, the lines ending as the
// system's text files do. On Windows a "\n" becomes "\r\n" as in the C library's text mode,
// except where the text has its "\r\n" already (the C library would make that "\r\r\n"), and
// in one write, not in the runtime's small pieces (each of which costs a system call).
void WriteText(std::FILE* file, std::string_view text);

// The self-pipe and the signals themselves are the core's (app/Platform.h), shared with the
// window.

}  // namespace tv::cli
