#pragma once
// What the simulator needs from the operating system: a pseudo-terminal and a way to wake its
// thread. POSIX only; on Windows OpenRawPseudoTerminal throws.
#include <cstddef>
#include <string>

namespace tv::sim {

struct PseudoTerminal {
    int master = -1;  // the device's side, non-blocking
    int slave = -1;   // the program's side; `path` names it
    std::string path;
};

// False where the system has none (Windows).
bool HasPseudoTerminals();

// Raw at 115200 baud; neither side is inherited by a program started later. Throws
// std::runtime_error when no pseudo-terminal can be had.
PseudoTerminal OpenRawPseudoTerminal();
// A pipe whose write end wakes WaitForLine. Throws std::runtime_error.
void OpenWakePipe(int& readEnd, int& writeEnd);
void Wake(int writeEnd);
void CloseDescriptor(int fd);

// Waits at most a millisecond for `master` to be readable (when `reading`) or writable (when
// `writing`), or for a wake.
void WaitForLine(int master, bool reading, bool writing, int wakeRead);
// What a non-blocking read or write returns: bytes moved, 0 or less when none.
std::ptrdiff_t ReadSome(int fd, char* buffer, std::size_t size);
std::ptrdiff_t WriteSome(int fd, const char* data, std::size_t size);

// The speed the program set on its side, in baud; 0 when not a standard one.
int LineSpeed(int slave);

}  // namespace tv::sim
