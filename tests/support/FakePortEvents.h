#pragma once
// Announcements of ports coming and going, made by the test when it plugs or pulls its own.
#include "link/PortEvents.h"

namespace tv::test {

class FakePortEvents : public PortEvents {
public:
    void Announce() { Q_EMIT PortsChanged(); }
};

}  // namespace tv::test
