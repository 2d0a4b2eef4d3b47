/*
 * Starts a DCB from BuildCommDCBA's defaults, so the line settings must be written after that
 * call.
 */
#include "serial/line_block.h"

#include "serial/port.h"

void FillLineBlock(DCB& dcb, const char* port, DWORD baud, BYTE parity, BYTE data, BYTE stop) {
  BuildCommDCBA(port, &dcb);
  dcb.BaudRate = baud;
  dcb.Parity = parity;
  dcb.ByteSize = data;
  dcb.StopBits = stop;
  dcb.fBinary = 1;
  dcb.EvtChar = kEndOfFrame;
}
