// What the operator is told when a port cannot be used.
#pragma once

#include "vcl/vcl.h"
#include "win32/win32.h"

// Why the port could not be opened, from the error that the open left.
AnsiString OpenFailureMessage(const char* port, DWORD error);
// Why the settings could not be applied to the opened port.
AnsiString SetupFailureMessage(const char* port, DWORD error);

// "COM1 (/dev/ttyS0)": the port and the device it stands for.
AnsiString PortAndDevice(const char* port);
// The same for a port that is open: the device it was opened on, whatever
// the port map says now.
AnsiString PortAndOpenedDevice(const char* port, HANDLE opened);
// The system's own words for an error, in brackets, or nothing.
AnsiString SystemReason(DWORD error);
