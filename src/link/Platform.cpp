/*
 * Tells whether permissions bar the user from a device node; a missing node gives false, Windows
 * always true.
 */
#include "link/Platform.h"

#ifndef _WIN32
#include <unistd.h>

#include <cerrno>
#endif

namespace tv {

bool NodeRefusesUser(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return true;
#else
    return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
#endif
}

}  // namespace tv
