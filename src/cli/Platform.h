#pragma once
// The command line's calls to the operating system outside Qt, for POSIX and for Windows.
namespace tv::cli {

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// The self-pipe and the signals themselves are the core's (app/Platform.h), shared with the
// window.

}  // namespace tv::cli
