// The settings of an open port: line settings, event mask, time-outs.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "platform/win32/dcb_termios.h"
#include "platform/win32/last_error.h"
#include "platform/win32/serial_port.h"

namespace {

// A pseudo-terminal has no modem lines and says so with ENOTTY or EINVAL;
// that is no failure.
int ApplyLineRequest(int fd, int line, win32::LineRequest request) {
  if (request == win32::LineRequest::leave) return 0;
  // Both requests touch only the bits given in line, so changing DTR leaves RTS as it is, and the
  // reverse.
  const unsigned long command = request == win32::LineRequest::raise ? TIOCMBIS : TIOCMBIC;
  if (ioctl(fd, command, &line) == 0 || errno == ENOTTY || errno == EINVAL) return 0;
  return errno;
}

}  // namespace

// Asks the terminal anew instead of handing back the kept DCB alone, so that a setting the device
// did not keep shows as it is. The kept DCB goes into the conversion as well.
BOOL WINAPI GetCommState(HANDLE hFile, LPDCB lpDCB) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpDCB == nullptr) return win32::FailWithErrno(EINVAL);
  termios settings{};
  if (tcgetattr(port->fd, &settings) != 0) return win32::FailWithErrno(errno);
  *lpDCB = win32::DcbFromTermios(settings, port->dcb);
  return TRUE;
}

// Applies a DCB in stages: the whole of it is converted first, so one that termios cannot express
// is refused before the device is touched. Then come the terminal settings, DTR and RTS, and only
// when all have succeeded does the port keep the DCB.
BOOL WINAPI SetCommState(HANDLE hFile, LPDCB lpDCB) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpDCB == nullptr) return win32::FailWithErrno(EINVAL);
  termios current{};
  if (tcgetattr(port->fd, &current) != 0) return win32::FailWithErrno(errno);
  const std::optional<win32::TermiosRequest> request = win32::TermiosFromDcb(*lpDCB, current);
  if (!request) return win32::FailWithErrno(EINVAL);

  // TCSANOW changes the line at once, without waiting for queued output to leave. tcsetattr
  // succeeds when it could make any of the changes, so success does not prove that the device took
  // them all.
  if (tcsetattr(port->fd, TCSANOW, &request->settings) != 0) return win32::FailWithErrno(errno);
  int error = ApplyLineRequest(port->fd, TIOCM_DTR, request->dtr);
  // Tried only when DTR went well, so the error reported is that of the first request that failed.
  if (error == 0) error = ApplyLineRequest(port->fd, TIOCM_RTS, request->rts);
  if (error != 0) return win32::FailWithErrno(error);
  port->dcb = *lpDCB;
  // The caller's DCBlength is not checked; the kept copy states the true size.
  port->dcb.DCBlength = sizeof(DCB);
  return TRUE;
}

// Nothing in this system waits for events: the mask is only kept.
BOOL WINAPI SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  port->event_mask = dwEvtMask;
  return TRUE;
}

BOOL WINAPI GetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpCommTimeouts == nullptr) return win32::FailWithErrno(EINVAL);
  *lpCommTimeouts = port->timeouts;
  return TRUE;
}

// Kept as given, with no check of the values; the terminal itself is not touched.
BOOL WINAPI SetCommTimeouts(HANDLE hFile, LPCOMMTIMEOUTS lpCommTimeouts) {
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpCommTimeouts == nullptr) return win32::FailWithErrno(EINVAL);
  port->timeouts = *lpCommTimeouts;
  return TRUE;
}
