// Opening a port the way the system does: the layer's tests open with the
// very block that "OK" fills (line/line_block.h), which needs no more than
// this layer.
#pragma once

#include <string>

#include "line/line_block.h"
#include "win32/win32.h"

// Read and write, for this program alone, synchronous.
inline HANDLE OpenPort(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A block as the window builds it, with no flow control of its table: the
// port's defaults, the line, binary mode, CR as the event character.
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
