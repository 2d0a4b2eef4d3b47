// ClearCommError: whether the device is still there, and what its queues
// hold.
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "last_error.h"
#include "serial_port.h"

BOOL WINAPI ClearCommError(HANDLE hFile, LPDWORD lpErrors, LPCOMSTAT lpStat) {
  if (lpErrors != nullptr) *lpErrors = 0;
  if (lpStat != nullptr) *lpStat = COMSTAT{};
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
  return TRUE;
}
