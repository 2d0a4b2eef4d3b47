// PutBackFoundState: the terminal as CreateFileA found it.
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>

#include "dcb_termios.h"
#include "last_error.h"
#include "serial_port.h"

namespace win32 {

BOOL PutBackFoundState(HANDLE port_handle) {
  SerialPort* port = PortFromHandle(port_handle);
  if (port == nullptr) return FALSE;
  PutBackInternalLoopback(*port);
  // What is still queued would go out under the settings put back.
  tcflush(port->fd, TCOFLUSH);
  if (tcsetattr(port->fd, TCSANOW, &port->found) != 0) return FailWithErrno(errno);
  port->dcb = DcbFromTermios(port->found, port->dcb);
  if (port->found_lines >= 0) {
    int raised = port->found_lines & (TIOCM_DTR | TIOCM_RTS);
    int dropped = ~port->found_lines & (TIOCM_DTR | TIOCM_RTS);
    if (ioctl(port->fd, TIOCMBIS, &raised) != 0 || ioctl(port->fd, TIOCMBIC, &dropped) != 0)
      return FailWithErrno(errno);
    port->dcb.fDtrControl = (port->found_lines & TIOCM_DTR) != 0 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    port->dcb.fRtsControl = (port->found_lines & TIOCM_RTS) != 0 ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  }
  return TRUE;
}

}  // namespace win32
