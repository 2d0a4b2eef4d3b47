/*
 * Opens a port and fills its control block, which the caller then applies.
 */
#include "line/line_block.h"

HANDLE OpenLine(const char* port) {
  return CreateFileA(port, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

void FillLineBlock(DCB& dcb, const char* port, DWORD baud, BYTE parity, BYTE data, BYTE stop) {
  // Comes first, so that its defaults do not overwrite the settings below.
  BuildCommDCBA(port, &dcb);
  dcb.BaudRate = baud;
  dcb.Parity = parity;
  dcb.ByteSize = data;
  dcb.StopBits = stop;
  dcb.fBinary = 1;
  dcb.EvtChar = kEndOfFrame;
}
