// What a HANDLE of this layer points at: one open port and what we hold
// on it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <memory>
#include <string>

#include "comm_events.h"
#include "line_counters.h"
#include "win32/win32.h"

namespace win32 {

struct SerialPort {
  int fd = -1;
  pid_t owner = -1;            // the process that opened it; a forked child does not hold it
  std::string device;          // canonical path of the terminal, as opened
  std::string lock_file;       // our UUCP lock file, empty when none was written
  bool low_latency = false;    // we turned the driver's low latency on: ours to turn off
  bool loopback_ours = false;  // we turned the UART's internal loop on: ours to turn off
  termios found{};             // the terminal's settings before the open made it raw
  int found_lines = -1;        // its modem control lines then (TIOCMGET); -1 without any
  DCB dcb{};                   // the last block applied, for what termios cannot tell
  COMMTIMEOUTS timeouts{};     // all 0 on a fresh port: reads and writes wait without limit
  // The driver's error counters at the last ClearCommError, or the open.
  LineCounters line_counters;
  // The driver's counters at the open, which the lines' changes count from.
  bool opened_counted = false;
  serial_icounter_struct at_open{};
  CommEvents events;
  int users = 0;  // PortInUse holding it; guarded by the table of open ports
};

// Makes port reachable through the HANDLE returned. A port still open when
// the process exits is closed then, as CloseHandle would: TIOCEXCL lives on
// the terminal and would outlast us while anything else keeps it open.
HANDLE AdoptPort(std::unique_ptr<SerialPort> port);

// The port a handle stands for, or nullptr (with ERROR_INVALID_HANDLE
// recorded) for none, INVALID_HANDLE_VALUE, a closed or a foreign handle.
SerialPort* PortFromHandle(HANDLE handle);

// Takes the port back from its handle; the handle is invalid afterwards.
// A wait on it is ended first, and the calls holding it (PortInUse) are
// waited for: what is returned is no other thread's.
std::unique_ptr<SerialPort> ReleasePort(HANDLE handle);

// Turns the UART's internal loop off if we turned it on (CloseHandle, and
// PutBackFoundState).
void PutBackInternalLoopback(SerialPort& port);

// A port held for a call that another thread may close it under: it is
// not freed until the holder ends. Empty (ERROR_INVALID_HANDLE recorded)
// for what PortFromHandle refuses.
class PortInUse {
 public:
  explicit PortInUse(HANDLE handle);
  ~PortInUse();
  PortInUse(const PortInUse&) = delete;
  PortInUse& operator=(const PortInUse&) = delete;
  explicit operator bool() const { return port_ != nullptr; }
  SerialPort* operator->() const { return port_; }
  SerialPort& operator*() const { return *port_; }

 private:
  SerialPort* port_;
};

}  // namespace win32
