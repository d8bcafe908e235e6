/*
 * Builds the udev watcher when compiled in, but deletes it if it is not listening, so callers get
 * null.
 */
#include "link/PortEvents.h"

#ifdef TV_HAVE_UDEV
#include "link/UdevPortEvents.h"
#endif

namespace tv {

PortEvents* SystemPortEvents(QObject* parent)
{
#ifdef TV_HAVE_UDEV
    auto* events = new UdevPortEvents(parent);
    if (events->Listening())
        return events;
    delete events;
#else
    Q_UNUSED(parent);
#endif
    return nullptr;
}

}  // namespace tv
