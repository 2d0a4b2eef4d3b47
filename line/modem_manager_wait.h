// ModemManager probes a freshly plugged adapter for a modem, holding it
// for 10 to 20 s: "OK" waits for it rather than calling the port busy.
#pragma once

#include "win32/win32.h"

class ServedWait;

// How long the service's probe of a new port lasts at most, and so how
// long "OK" waits for it.
constexpr DWORD kModemManagerWaitMs = 20000;

// CreateFileA for "OK". While ModemManager alone holds the port, waits for
// it to let go, serving wait once a turn: up to kModemManagerWaitMs when
// the service is seen holding it; when no holder can be seen (another
// account's, which an ordinary account cannot tell from the service's) and
// the service runs, only for what is left of a probe since the port
// appeared. Nothing is opened once the wait is given up. Returns what the
// last open returned, GetLastError as it left it.
HANDLE OpenPortAfterModemManager(const char* port, ServedWait& wait);
