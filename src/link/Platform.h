#pragma once
// The link layer's questions to the operating system that Qt does not answer, for POSIX and for
// Windows.
#include <QSerialPort>
#include <string>
#include <utility>

namespace tv {

// What QSerialPort::handle() gives: a descriptor on POSIX, a HANDLE on Windows.
using PortHandle = decltype(std::declval<const QSerialPort&>().handle());

// True when the system refuses this user the device node `path` itself, rather than the port
// failing to open for another reason. Where ports have no node to ask (Windows), true: the
// system's refusal is all there is to go by.
bool NodeRefusesUser(const std::string& path);

// The other side of the open port is still there (no hang-up or error on it). Where the system
// cannot tell, true.
bool LineStillThere(PortHandle handle);

// Bytes written to the open port that the system's driver still holds (an adapter's own buffer
// is not counted); 0 when it cannot tell.
qint64 DriverQueuedOutput(PortHandle handle);

// Whether the TLS backend is worth loading ahead, on a worker thread: OpenSSL is found and loaded
// on first use, a noticeable stall; Windows' own TLS comes with the system. (Under Wine a process
// whose pool thread had loaded it and then ended never finished exiting.)
bool LoadTlsAhead();

}  // namespace tv
