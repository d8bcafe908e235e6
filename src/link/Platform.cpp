/*
 * Answers a few questions about a serial port by direct system calls, one set for Windows and one
 * for POSIX.
 */
#include "link/Platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tv {

#ifdef _WIN32

bool NodeRefusesUser(const std::string& path)
{
    (void)path;
    return true;
}

bool LineStillThere(PortHandle handle)
{
    (void)handle;
    return true;
}

qint64 DriverQueuedOutput(PortHandle handle)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle, &errors, &status))
        return 0;
    return status.cbOutQue;
}

bool LoadTlsAhead()
{
    return false;
}

#else

bool NodeRefusesUser(const std::string& path)
{
    // errno is read only after access has failed; a missing node gives ENOENT and so false.
    return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
}

bool LineStillThere(PortHandle handle)
{
    // A zero timeout makes poll return at once. Hang-up and error flags are reported unasked, and
    // a line that is merely not writable still counts as there.
    pollfd fd{handle, POLLOUT, 0};
    return poll(&fd, 1, 0) >= 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

qint64 DriverQueuedOutput(PortHandle handle)
{
    int queued = 0;
    if (ioctl(handle, TIOCOUTQ, &queued) == 0 && queued > 0)
        return queued;
    return 0;
}

bool LoadTlsAhead()
{
    return true;
}

#endif

}  // namespace tv
