// ModemManager probes a freshly plugged adapter for a modem, holding it
// for 10 to 20 s: "OK" waits for it rather than calling the port busy.
#pragma once

#include "win32/win32.h"

// How long "OK" waits for ModemManager to let go.
constexpr DWORD kModemManagerWaitMs = 20000;

// CreateFileA for "OK". While ModemManager alone holds the port, waits up
// to kModemManagerWaitMs for it to let go, under a busy cursor, the window
// still painting and the operator's input held back; then opens. Returns
// what the last open returned, GetLastError as it left it.
HANDLE OpenPortAfterModemManager(const char* port);
