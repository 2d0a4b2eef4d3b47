// ModemManager probes a freshly plugged adapter for a modem, holding it
// for 10 to 20 s: "OK" waits for it rather than calling the port busy.
#pragma once

#include "win32/win32.h"

// How long "OK" waits for ModemManager to let go.
constexpr DWORD kModemManagerWaitMs = 20000;

// What the caller does while the open waits: the window shows that it
// waits and keeps painting, and may be closed meanwhile.
class PortWait {
 public:
  virtual ~PortWait() = default;
  virtual void Begins() = 0;
  // Once a turn (20 ms), before the pause.
  virtual void Serve() = 0;
  // Whether the wait is given up: the program is ending (the window closed,
  // by the operator or a request to end).
  virtual bool GivenUp() const = 0;
  virtual void Ends() = 0;
};

// CreateFileA for "OK". While ModemManager alone holds the port, waits up
// to kModemManagerWaitMs for it to let go, serving wait (which may be
// null); then opens. Returns what the last open returned, GetLastError as
// it left it.
HANDLE OpenPortAfterModemManager(const char* port, PortWait* wait);
