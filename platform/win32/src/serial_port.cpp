#include "serial_port.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <vector>

#include "last_error.h"

namespace win32 {
namespace {

// Handles are checked against the ports that are open, so that a stale or
// stray handle is refused instead of dereferenced. Calls come from the GUI
// thread, or from the one read it waits for while no handler runs, which
// only looks the set up. The exception is an exit during that read: the
// exit handler below closes the ports while the read may still look.
std::set<SerialPort*>& OpenPorts() {
  // Never destroyed: the exit handler below reads it.
  static std::set<SerialPort*>* ports = new std::set<SerialPort*>;
  return *ports;
}

void CloseAllAtExit() {
  std::vector<SerialPort*> ours;
  for (SerialPort* port : OpenPorts())
    if (port->owner == getpid()) ours.push_back(port);
  for (SerialPort* port : ours) CloseHandle(port);
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAllAtExit) == 0;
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
