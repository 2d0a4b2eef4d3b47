// EscapeCommFunction: DTR and RTS driven by hand, a break held, output held.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "last_error.h"
#include "serial_port.h"

namespace {

// A terminal that answers no TIOCMGET has no lines at all: no DTR, no RTS,
// and no line to hold at space, though its TIOCSBRK says yes.
bool HasModemLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0;
}

BOOL SetLine(int fd, unsigned long command, int line) {
  if (ioctl(fd, command, &line) != 0) return win32::FailWithErrno(errno, win32::Step::modem_lines);
  return TRUE;
}

BOOL Break(int fd, unsigned long command) {
  if (!HasModemLines(fd)) return win32::FailWithErrno(errno, win32::Step::modem_lines);
  if (ioctl(fd, command) != 0) return win32::FailWithErrno(errno, win32::Step::modem_lines);
  return TRUE;
}

}  // namespace

BOOL WINAPI EscapeCommFunction(HANDLE hFile, DWORD dwFunc) {
  const win32::PortInUse port(hFile);
  if (!port) return FALSE;
  const int fd = port->fd;
  // The handshake drives RTS itself; the platform takes it from nobody.
  const bool rts_handshake = port->dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
  switch (dwFunc) {
    case SETDTR: return SetLine(fd, TIOCMBIS, TIOCM_DTR);
    case CLRDTR: return SetLine(fd, TIOCMBIC, TIOCM_DTR);
    case SETRTS: return rts_handshake ? win32::FailWithErrno(EINVAL) : SetLine(fd, TIOCMBIS, TIOCM_RTS);
    case CLRRTS: return rts_handshake ? win32::FailWithErrno(EINVAL) : SetLine(fd, TIOCMBIC, TIOCM_RTS);
    case SETBREAK: return Break(fd, TIOCSBRK);
    case CLRBREAK: return Break(fd, TIOCCBRK);
    case SETXOFF: return tcflow(fd, TCOOFF) == 0 ? TRUE : win32::FailWithErrno(errno);
    case SETXON: return tcflow(fd, TCOON) == 0 ? TRUE : win32::FailWithErrno(errno);
    default: return win32::FailWithErrno(EINVAL);
  }
}
