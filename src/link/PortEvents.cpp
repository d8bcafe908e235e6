/*
 * Picks the announcer that the build provides and hands it out only if it is listening; otherwise
 * it is deleted at once instead of lingering with the parent.
 */
#include "link/PortEvents.h"

#if defined(TV_HAVE_UDEV)
#include "link/UdevPortEvents.h"
#elif defined(_WIN32)
#include "link/WindowsPortEvents.h"
#endif

namespace tv {

PortEvents* SystemPortEvents(QObject* parent)
{
#if defined(TV_HAVE_UDEV)
    auto* events = new UdevPortEvents(parent);
    if (events->Listening())
        return events;
    delete events;
#elif defined(_WIN32)
    auto* events = new WindowsPortEvents(parent);
    if (events->Listening())
        return events;
    delete events;
#else
    Q_UNUSED(parent);
#endif
    return nullptr;
}

}  // namespace tv
