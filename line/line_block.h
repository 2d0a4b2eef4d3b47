// How "OK" opens a port and the device-control block it applies, each
// written once: the window, its reopen after a replug, and the tests that
// open a port as the window does, take them here. No Qt here.
#pragma once

#include "win32/win32.h"

// The byte that ends a frame: the CR that a send appends. "OK" also writes
// it into the block as the event character, which nothing waits for:
// SetCommMask only records its mask.
constexpr char kEndOfFrame = '\r';

// Writes into dcb the port's defaults (BuildCommDCBA) and the line
// settings, in binary mode, with the end of frame as the event character;
// the members BuildCommDCBA leaves stay as they were. The flow control is
// written over it by its entry in the table of the line settings.
void FillLineBlock(DCB& dcb, const char* port, DWORD baud, BYTE parity, BYTE data, BYTE stop);

// CreateFileA as the window calls it: read and write, for this program
// alone, synchronous.
HANDLE OpenLine(const char* port);
