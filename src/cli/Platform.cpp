#include "cli/Platform.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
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

#else

bool StandardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

#endif

}  // namespace tv::cli
