// ClearCommError: whether the device is still there, what its queues
// hold, and the line errors counted since the last call.
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "last_error.h"
#include "serial_port.h"

BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat, win32::LineErrorCounts* lpCounts) {
  if (lpErrors != nullptr) *lpErrors = 0;
  if (lpStat != nullptr) *lpStat = COMSTAT{};
  if (lpCounts != nullptr) *lpCounts = win32::LineErrorCounts{};
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;

  // A terminal whose device went away (a USB adapter pulled out, a
  // pseudo-terminal whose master closed) is hung up: poll says so at once,
  // asked for no event.
  pollfd entry{port->fd, 0, 0};
  if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    return win32::FailWithErrno((entry.revents & POLLNVAL) != 0 ? EBADF : EIO);

  int waiting_in = 0;
  int waiting_out = 0;
  if (ioctl(port->fd, TIOCINQ, &waiting_in) != 0 || ioctl(port->fd, TIOCOUTQ, &waiting_out) != 0)
    return win32::FailWithErrno(errno);
  if (lpStat != nullptr) {
    lpStat->cbInQue = static_cast<DWORD>(waiting_in);
    lpStat->cbOutQue = static_cast<DWORD>(waiting_out);
  }
  // The driver's counters run from the port's start: what is new is the
  // difference from the last reading, which this call then takes as its own.
  const win32::LineCounters now = win32::ReadLineCounters(port->fd);
  win32::LineErrorsBetween(port->line_counters, now, lpErrors, lpCounts);
  port->line_counters = now;
  return TRUE;
}
