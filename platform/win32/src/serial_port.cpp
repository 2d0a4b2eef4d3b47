#include "serial_port.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "last_error.h"

namespace win32 {
namespace {

// Handles are checked against the ports that are open, so that a stale or
// stray handle is refused instead of dereferenced. The GUI thread calls,
// and the one read that it waits for while no handler runs; an
// exit may come from any thread meanwhile, so the set is taken under a
// lock.
std::mutex& PortsLock() {
  static std::mutex* lock = new std::mutex;  // never destroyed, as the set
  return *lock;
}

std::set<SerialPort*>& OpenPorts() {
  // Never destroyed: the exit handler below reads it.
  static std::set<SerialPort*>* ports = new std::set<SerialPort*>;
  return *ports;
}

// Qt ends the program with exit() when the display goes, whatever a read
// on another thread is doing: what we hold of the system is given back,
// and what the read uses stays until the process is gone.
void GiveBackAllAtExit() {
  std::vector<SerialPort*> ours;
  {
    const std::lock_guard<std::mutex> held(PortsLock());
    for (SerialPort* port : OpenPorts())
      if (port->owner == getpid()) ours.push_back(port);
  }
  for (SerialPort* port : ours) GiveBack(*port);
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
  static bool registered = false;
  const std::lock_guard<std::mutex> held(PortsLock());
  if (!registered) registered = std::atexit(GiveBackAllAtExit) == 0;
  SerialPort* raw = port.release();
  OpenPorts().insert(raw);
  return raw;
}

SerialPort* PortFromHandle(HANDLE handle) {
  const std::lock_guard<std::mutex> held(PortsLock());
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return nullptr;
  }
  return *found;
}

std::unique_ptr<SerialPort> ReleasePort(HANDLE handle) {
  const std::lock_guard<std::mutex> held(PortsLock());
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
