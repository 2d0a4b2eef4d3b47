#include "platform/win32/serial_port.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "platform/win32/last_error.h"

namespace win32 {
namespace {

// Handles are checked against the ports that are open, so that a stale or
// stray handle is refused instead of dereferenced.
std::mutex registry_mutex;
std::set<SerialPort*>& OpenPorts() {
  // Never destroyed: the exit handler below reads it.
  static std::set<SerialPort*>* ports = new std::set<SerialPort*>;
  return *ports;
}

void CloseAllAtExit() {
  std::vector<SerialPort*> ours;
  {
    std::lock_guard<std::mutex> lock(registry_mutex);
    for (SerialPort* port : OpenPorts())
      if (port->owner == getpid()) ours.push_back(port);
  }
  for (SerialPort* port : ours) CloseHandle(port);
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(CloseAllAtExit); });
  std::lock_guard<std::mutex> lock(registry_mutex);
  SerialPort* raw = port.release();
  OpenPorts().insert(raw);
  return raw;
}

SerialPort* PortFromHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return nullptr;
  }
  return *found;
}

std::unique_ptr<SerialPort> ReleasePort(HANDLE handle) {
  std::lock_guard<std::mutex> lock(registry_mutex);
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
