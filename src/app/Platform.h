#pragma once
// The core's few questions to the operating system, answered for POSIX and for Windows.
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace tv {

// The system this build runs on, for the few texts and places that differ.
enum class System { Posix, Windows };
#ifdef _WIN32
inline constexpr System ThisSystem = System::Windows;
#else
inline constexpr System ThisSystem = System::Posix;
#endif

// The folder under which programs keep their user's files: the roaming application data
// (%APPDATA%) on Windows; $XDG_DATA_HOME, else ~/.local/share, elsewhere. Empty when the system
// names none.
std::filesystem::path UserDataFolder();
// The folders that hold installed programs, at any depth below them: the Program Files folders on
// Windows. None elsewhere, where an install is known by its exact folder.
std::vector<std::filesystem::path> ProgramFolders();

// A windowed program on Windows has no standard output of its own: started from a console
// window, its --help, --version and an unattended run's notes go to that console. Output that
// is already redirected (a file, a pipe) stays where it goes; elsewhere nothing changes.
void UseParentConsole();

// True when this process may create files in the existing folder `folder`.
bool FolderAllowsWriting(const std::filesystem::path& folder);

// The requests to end that a program may catch, as far as the system has them: Ctrl-C, a polite
// kill, a terminal that hung up, a reader of the output that went away. Windows has the first
// three for a console program: Ctrl-C or Ctrl-Break, the end of the session, the console window
// closed (the process then ends as soon as the command has, or when the system's time is up).
enum class EndSignal { Interrupt, Terminate, HangUp, BrokenPipe };

// A self-pipe that wakes an event loop from a signal handler. OpenWakePipe returns the descriptor
// to watch for reading (the same one on every call), or -1 where there is none (Windows).
int OpenWakePipe();
// Where there is no self-pipe (Windows), WakeFromSignal calls `wake` instead, on the thread the
// request came on: the console's control handler runs on a thread of its own, so `wake` may post
// to the event loop. False where the self-pipe serves (and `wake` is not kept).
bool WakeThrough(void (*wake)());
// Async-signal-safe.
void WakeFromSignal();
void DrainWakePipe();

// Calls `handler` on each of `signals` the system has; ReleaseEndSignals gives them back to the
// system's default. On Windows `handler` runs on the console's control thread.
void CatchEndSignals(void (*handler)(int), std::initializer_list<EndSignal> signals);
void ReleaseEndSignals(std::initializer_list<EndSignal> signals);

}  // namespace tv
