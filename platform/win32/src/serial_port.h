// What a HANDLE of this layer points at: one open port and what we hold
// on it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "line_counters.h"
#include "win32/win32.h"

namespace win32 {

struct SerialPort {
  int fd = -1;
  pid_t owner = -1;          // the process that opened it; a forked child does not hold it
  std::string device;        // canonical path of the terminal, as opened
  std::string lock_file;     // our UUCP lock file, empty when none was written
  bool low_latency = false;  // we turned the driver's low latency on: ours to turn off
  DCB dcb{};                 // the last block applied, for what termios cannot tell
  COMMTIMEOUTS timeouts{};   // all 0 on a fresh port: reads and writes wait without limit
  // The driver's error counters at the last ClearCommError, or the open.
  LineCounters line_counters;
  // What the port holds of the system was given back (GiveBack): at exit,
  // while a read may still run on it.
  bool given_back = false;
};

// Makes port reachable through the HANDLE returned. A port still open when
// the process exits is given back then (GiveBack): TIOCEXCL lives on the
// terminal and would outlast us while anything else keeps it open, and so
// would our lock file. It is not closed nor freed: a read on another
// thread may still be using it until the process is gone, and the kernel
// closes the descriptor then.
HANDLE AdoptPort(std::unique_ptr<SerialPort> port);

// What CloseHandle gives back before it closes: low latency, exclusive use
// (TIOCEXCL, the flock, the lock file), and the output still queued. Once
// only; the descriptor stays open.
void GiveBack(SerialPort& port);

// The port a handle stands for, or nullptr (with ERROR_INVALID_HANDLE
// recorded) for none, INVALID_HANDLE_VALUE, a closed or a foreign handle.
SerialPort* PortFromHandle(HANDLE handle);

// Takes the port back from its handle; the handle is invalid afterwards.
std::unique_ptr<SerialPort> ReleasePort(HANDLE handle);

}  // namespace win32
