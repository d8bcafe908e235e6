// Preloaded into the program by a test: a system on which no pseudo-terminal can be opened.
#include <pty.h>

#include <cerrno>

extern "C" int openpty(int*, int*, char*, const termios*, const winsize*)
{
    errno = EACCES;
    return -1;
}
