// Opening a port the way the system does.
#pragma once

#include <string>

#include "serial/line_block.h"
#include "win32/win32.h"

inline HANDLE OpenPort(const char* name) { return OpenLine(name); }

// A block as the window builds it, with no flow control of its table.
inline DCB WindowDcb(DWORD baud = CBR_9600, BYTE parity = NOPARITY, BYTE data = 8, BYTE stop = ONESTOPBIT) {
  DCB dcb{};
  FillLineBlock(dcb, "COM1", baud, parity, data, stop);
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
