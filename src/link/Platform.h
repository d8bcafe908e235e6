#pragma once
// The link layer's questions to the operating system that Qt does not answer, for POSIX and for
// Windows.
#include <string>

namespace tv {

// True when the system refuses this user the device node `path` itself, rather than the port
// failing to open for another reason. Where ports have no node to ask (Windows), true: the
// system's refusal is all there is to go by.
bool NodeRefusesUser(const std::string& path);

}  // namespace tv
