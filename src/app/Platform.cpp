#include "app/Platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <shlobj.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tv {

#ifdef _WIN32

namespace {

bool Unconnected(DWORD handle)
{
    return ::GetFileType(::GetStdHandle(handle)) == FILE_TYPE_UNKNOWN;
}

}  // namespace

void UseParentConsole()
{
    const bool out = Unconnected(STD_OUTPUT_HANDLE), err = Unconnected(STD_ERROR_HANDLE);
    if ((!out && !err) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (out)
        (void)std::freopen("CONOUT$", "w", stdout);
    if (err)
        (void)std::freopen("CONOUT$", "w", stderr);
}

#else

void UseParentConsole() {}

#endif

bool FolderAllowsWriting(const std::filesystem::path& folder)
{
#ifdef _WIN32
    // Windows has no search permission to ask for; 2 asks for writing (a read-only folder fails).
    return ::_waccess(folder.c_str(), 2) == 0;
#else
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

#ifdef _WIN32

namespace {

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR text = nullptr;
    std::filesystem::path folder;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &text) == S_OK)
        folder = text;
    ::CoTaskMemFree(text);
    return folder;
}

std::filesystem::path EnvironmentFolder(const wchar_t* name)
{
    const wchar_t* value = ::_wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// Windows tells a console program of Ctrl-C, Ctrl-Break, its console window closing and the end
// of the session through a control handler that runs on a thread of its own, not as signals.
std::atomic<void (*)(int)> endHandler{nullptr};
std::atomic<unsigned> caughtSignals{0};
std::atomic<void (*)()> wakeAction{nullptr};

unsigned Bit(EndSignal signal)
{
    return 1u << static_cast<unsigned>(signal);
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    EndSignal signal = EndSignal::Interrupt;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: signal = EndSignal::Interrupt; break;
    case CTRL_CLOSE_EVENT: signal = EndSignal::HangUp; break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = EndSignal::Terminate; break;
    default: return FALSE;
    }
    void (*handler)(int) = endHandler;
    if (!handler || !(caughtSignals & Bit(signal)))
        return FALSE;  // the system's default: the process ends
    handler(signal == EndSignal::Interrupt ? SIGINT : SIGTERM);
    // The process ends as soon as this returns from any event but Ctrl-C and Ctrl-Break; held
    // here, the command ends on its own within the time the system gives it.
    if (signal != EndSignal::Interrupt)
        ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

std::filesystem::path UserDataFolder()
{
    std::filesystem::path folder = KnownFolder(FOLDERID_RoamingAppData);
    return folder.empty() ? EnvironmentFolder(L"APPDATA") : folder;
}

// An install may have been made under the 64-bit or the 32-bit folder, and the variables may
// name them otherwise than the shell does; any of them counts.
std::vector<std::filesystem::path> ProgramFolders()
{
    std::vector<std::filesystem::path> folders = {
        KnownFolder(FOLDERID_ProgramFiles), KnownFolder(FOLDERID_ProgramFilesX86),
        EnvironmentFolder(L"ProgramFiles"), EnvironmentFolder(L"ProgramW6432"),
        EnvironmentFolder(L"ProgramFiles(x86)")};
    std::erase_if(folders, [](const std::filesystem::path& folder) { return folder.empty(); });
    return folders;
}

int OpenWakePipe()
{
    return -1;
}

bool WakeThrough(void (*wake)())
{
    wakeAction = wake;
    return true;
}

void WakeFromSignal()
{
    if (void (*wake)() = wakeAction)
        wake();
}

void DrainWakePipe() {}

void CatchEndSignals(void (*handler)(int), std::initializer_list<EndSignal> signals)
{
    endHandler = handler;
    for (EndSignal signal : signals)
        caughtSignals |= Bit(signal);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void ReleaseEndSignals(std::initializer_list<EndSignal> signals)
{
    for (EndSignal signal : signals)
        caughtSignals &= ~Bit(signal);
    if (caughtSignals == 0)
        ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

#else

namespace {

int wakePipe[2] = {-1, -1};

int SignalNumber(EndSignal signal)
{
    switch (signal) {
    case EndSignal::Interrupt: return SIGINT;
    case EndSignal::Terminate: return SIGTERM;
    case EndSignal::HangUp: return SIGHUP;
    case EndSignal::BrokenPipe: return SIGPIPE;
    }
    return 0;
}

void SetHandler(std::initializer_list<EndSignal> signals, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (EndSignal signal : signals)
        ::sigaction(SignalNumber(signal), &action, nullptr);
}

}  // namespace

std::filesystem::path UserDataFolder()
{
    // As Qt reads it, without asking Qt: the core has none.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        return dataHome;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
}

std::vector<std::filesystem::path> ProgramFolders()
{
    return {};
}

bool WakeThrough(void (*)())
{
    return false;
}

int OpenWakePipe()
{
    if (wakePipe[0] >= 0)
        return wakePipe[0];
    if (::pipe(wakePipe) != 0)
        return -1;
    for (int fd : wakePipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return wakePipe[0];
}

void WakeFromSignal()
{
    const char byte = 1;
    // Nothing to do on failure: a full pipe wakes the loop all the same.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
}

void DrainWakePipe()
{
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void CatchEndSignals(void (*handler)(int), std::initializer_list<EndSignal> signals)
{
    SetHandler(signals, handler);
}

void ReleaseEndSignals(std::initializer_list<EndSignal> signals)
{
    SetHandler(signals, SIG_DFL);
}

#endif

}  // namespace tv
