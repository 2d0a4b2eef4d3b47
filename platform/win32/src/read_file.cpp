// ReadFile on a port: what is waiting first, then poll(2) under the
// time-outs. Never more than asked for is read, so the rest stays queued.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "timeout_rules.h"
#include "last_error.h"
#include "serial_port.h"
#include "wait_for_port.h"

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     OVERLAPPED* lpOverlapped) {
  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToRead > 0)) return win32::FailWithErrno(EINVAL);

  auto* buffer = static_cast<unsigned char*>(lpBuffer);
  const win32::ReadLimits limits = win32::ReadLimitsFor(port->timeouts, nNumberOfBytesToRead);
  win32::Deadline interval_end = win32::Deadline::None();
  DWORD count = 0;
  int trouble = 0;  // what the last poll reported beside readiness
  int error = 0;

  while (count < nNumberOfBytesToRead) {
    const ssize_t got = read(port->fd, buffer + count, nNumberOfBytesToRead - count);
    if (got > 0) {
      count += static_cast<DWORD>(got);
      if (limits.return_with_any) break;
      if (limits.interval != 0) interval_end = win32::Deadline::After(limits.interval);
      trouble = 0;
      continue;
    }
    if (got == 0) {  // end of file on a terminal: it was hung up
      error = EIO;
      break;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      error = errno;
      break;
    }
    const win32::Deadline deadline = win32::Deadline::Earlier(limits.total, interval_end);
    if (!win32::WaitToRetry(port->fd, POLLIN, deadline, trouble, error)) break;
  }

  if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = count;
  return error == 0 ? TRUE : win32::FailWithErrno(error);
}
