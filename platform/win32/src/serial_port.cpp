#include "serial_port.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "last_error.h"

namespace win32 {
namespace {

// Handles are checked against the ports that are open, so that a stale or
// stray handle is refused instead of dereferenced. The line session's
// watcher looks it up while the GUI thread may close the port, so every
// look and change is made under its lock.
std::set<SerialPort*>& OpenPorts() {
  // Never destroyed: the exit handler below reads it.
  static std::set<SerialPort*>* ports = new std::set<SerialPort*>;
  return *ports;
}

// Never destroyed either: a watcher may still look a port up at the exit.
std::mutex& OpenPortsLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::condition_variable& UsersLeft() {
  static std::condition_variable* left = new std::condition_variable;
  return *left;
}

void CloseAllAtExit() {
  std::vector<SerialPort*> ours;
  {
    const std::lock_guard<std::mutex> locked(OpenPortsLock());
    for (SerialPort* port : OpenPorts())
      if (port->owner == getpid()) ours.push_back(port);
  }
  for (SerialPort* port : ours) CloseHandle(port);
}

}  // namespace

HANDLE AdoptPort(std::unique_ptr<SerialPort> port) {
  static bool registered = false;
  if (!registered) registered = std::atexit(CloseAllAtExit) == 0;
  SerialPort* raw = port.release();
  const std::lock_guard<std::mutex> locked(OpenPortsLock());
  OpenPorts().insert(raw);
  return raw;
}

SerialPort* PortFromHandle(HANDLE handle) {
  const std::lock_guard<std::mutex> locked(OpenPortsLock());
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return nullptr;
  }
  return *found;
}

std::unique_ptr<SerialPort> ReleasePort(HANDLE handle) {
  std::unique_ptr<SerialPort> port;
  {
    const std::lock_guard<std::mutex> locked(OpenPortsLock());
    auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
    if (found == OpenPorts().end()) {
      FailWithErrno(EBADF);
      return nullptr;
    }
    port.reset(*found);
    OpenPorts().erase(found);
  }
  // No new call finds it now; the one that waits is woken, and the others
  // end on their own.
  {
    std::unique_lock<std::mutex> held(port->events.lock);
    EndCommWait(port->events, held, true);
  }
  std::unique_lock<std::mutex> locked(OpenPortsLock());
  UsersLeft().wait(locked, [&] { return port->users == 0; });
  return port;
}

PortInUse::PortInUse(HANDLE handle) : port_(nullptr) {
  const std::lock_guard<std::mutex> locked(OpenPortsLock());
  auto found = OpenPorts().find(static_cast<SerialPort*>(handle));
  if (found == OpenPorts().end()) {
    FailWithErrno(EBADF);
    return;
  }
  port_ = *found;
  ++port_->users;
}

PortInUse::~PortInUse() {
  if (port_ == nullptr) return;
  const std::lock_guard<std::mutex> locked(OpenPortsLock());
  if (--port_->users == 0) UsersLeft().notify_all();
}

}  // namespace win32
