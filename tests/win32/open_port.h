// Opening a port the way the system does, in this layer's own terms: its
// tests need nothing above it. The exchange suite holds the two equal
// (tests/exchange/session_cases.cpp).
#pragma once

#include <string>

#include "win32/win32.h"

// Read and write, for this program alone, synchronous.
inline HANDLE OpenPort(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A block as the window builds it, with no flow control of its table: the
// port's defaults, the line, binary mode, CR as the event character.
inline DCB WindowDcb(DWORD baud = CBR_9600, BYTE parity = NOPARITY, BYTE data = 8, BYTE stop = ONESTOPBIT) {
  DCB dcb{};
  BuildCommDCBA("COM1", &dcb);
  dcb.BaudRate = baud;
  dcb.Parity = parity;
  dcb.ByteSize = data;
  dcb.StopBits = stop;
  dcb.fBinary = 1;
  dcb.EvtChar = '\r';
  return dcb;
}

// The last failure's errno text, as FormatMessageA gives it.
inline std::string LastSystemText() {
  char text[256] = {};
  const DWORD error = GetLastError();
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                     nullptr) == 0)
    return {};
  return text;
}
