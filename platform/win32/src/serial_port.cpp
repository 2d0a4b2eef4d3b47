#include "serial_port.h"

#include <cerrno>
#include <set>

#include "last_error.h"

namespace win32 {
namespace {

// Handles are checked against the ports that are open, so that a stale or
// stray handle is refused instead of dereferenced. The program makes its
// calls from one thread: the set needs no lock.
std::set<SerialPort*>& OpenPorts() {
  static std::set<SerialPort*> ports;
  return ports;
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
  SerialPort* raw = port.release();
  OpenPorts().insert(raw);
  return raw;
}

SerialPort* PortFromHandle(HANDLE handle) {
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return nullptr;
  }
  return *found;
}

std::unique_ptr<SerialPort> ReleasePort(HANDLE handle) {
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return nullptr;
  }
  std::unique_ptr<SerialPort> port(*found);
  OpenPorts().erase(found);
  return port;
}

}  // namespace win32
