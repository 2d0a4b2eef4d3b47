// The device-control block that "OK" applies, built in one place: the
// window, and the tests that open a port as the window does, take it here.
// No Qt here.
#pragma once

#include "win32/win32.h"

// Writes into dcb the port's defaults (BuildCommDCBA) and the line
// settings, in binary mode, with the end of frame as the event character;
// the members BuildCommDCBA leaves stay as they were. The flow control is
// written over it by its entry in the table of the line settings.
void FillLineBlock(DCB& dcb, const char* port, DWORD baud, BYTE parity, BYTE data, BYTE stop);
