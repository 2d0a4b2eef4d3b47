// The line settings of an open port (GetCommState, SetCommState).
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

#include <cerrno>

#include "dcb_termios.h"
#include "last_error.h"
#include "serial_port.h"

namespace {

// A pseudo-terminal has no modem lines and says so with ENOTTY or EINVAL;
// that is no failure.
int ApplyLineRequest(int fd, int line, win32::LineRequest request) {
  if (request == win32::LineRequest::leave) return 0;
  const unsigned long command = request == win32::LineRequest::raise ? TIOCMBIS : TIOCMBIC;
  if (ioctl(fd, command, &line) == 0 || errno == ENOTTY || errno == EINVAL) return 0;
  return errno;
}

// glibc's tcsetattr says EINVAL when the device quietly kept data bits or
// parity of its own. A pseudo-terminal always does (8 bits, no parity: it
// frames nothing) and takes all the rest; that is success there.
bool PseudoTerminalTookAllButFraming(int fd, const termios& asked) {
  struct stat device {};
  if (fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode)) return false;
  const unsigned pty_slave_first = 136, pty_slave_last = 143;
  if (major(device.st_rdev) < pty_slave_first || major(device.st_rdev) > pty_slave_last) return false;
  termios now{};
  if (tcgetattr(fd, &now) != 0) return false;
  const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR;
  return (now.c_cflag & ~framing) == (asked.c_cflag & ~framing) && now.c_iflag == asked.c_iflag &&
         now.c_oflag == asked.c_oflag && now.c_lflag == asked.c_lflag && cfgetospeed(&now) == cfgetospeed(&asked) &&
         now.c_cc[VSTART] == asked.c_cc[VSTART] && now.c_cc[VSTOP] == asked.c_cc[VSTOP];
}

// The port of a handle and the termios in force, for a call given a block;
// nullptr, with the error recorded, when one of them is missing.
win32::SerialPort* PortAndTermios(HANDLE handle, const DCB* block, termios& settings) {
  win32::SerialPort* port = win32::PortFromHandle(handle);
  if (port == nullptr) return nullptr;
  if (block == nullptr) {
    win32::FailWithErrno(EINVAL);
    return nullptr;
  }
  if (tcgetattr(port->fd, &settings) != 0) {
    win32::FailWithErrno(errno);
    return nullptr;
  }
  return port;
}

}  // namespace

BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB) {
  termios settings{};
  win32::SerialPort* port = PortAndTermios(hFile, lpDCB, settings);
  if (port == nullptr) return FALSE;
  *lpDCB = win32::DcbFromTermios(settings, port->dcb);
  return TRUE;
}

BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB) {
  termios current{};
  win32::SerialPort* port = PortAndTermios(hFile, lpDCB, current);
  if (port == nullptr) return FALSE;
  const std::optional<win32::TermiosRequest> request = win32::TermiosFromDcb(*lpDCB, current);
  if (!request) return win32::FailWithErrno(EINVAL);

  if (tcsetattr(port->fd, TCSANOW, &request->settings) != 0) {
    const int error = errno;
    if (error != EINVAL || !PseudoTerminalTookAllButFraming(port->fd, request->settings))
      return win32::FailWithErrno(error);
  }
  int error = ApplyLineRequest(port->fd, TIOCM_DTR, request->dtr);
  if (error == 0) error = ApplyLineRequest(port->fd, TIOCM_RTS, request->rts);
  if (error != 0) return win32::FailWithErrno(error);
  port->dcb = *lpDCB;
  port->dcb.DCBlength = sizeof(DCB);
  return TRUE;
}
