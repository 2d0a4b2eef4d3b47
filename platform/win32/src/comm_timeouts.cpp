// The time-outs of an open port, kept with it for ReadFile and WriteFile
// (timeout_rules.h says what they mean).
#include <cerrno>

#include "last_error.h"
#include "serial_port.h"

BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpCommTimeouts == nullptr) return win32::FailWithErrno(EINVAL);
  *lpCommTimeouts = port->timeouts;
  return TRUE;
}

BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpCommTimeouts == nullptr) return win32::FailWithErrno(EINVAL);
  port->timeouts = *lpCommTimeouts;
  return TRUE;
}
