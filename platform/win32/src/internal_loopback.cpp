// The UART's internal loop, and the low latency flag as it stands.
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "last_error.h"
#include "serial_port.h"

namespace win32 {
namespace {

// The kernel's TIOCM_LOOP (asm-generic/termios.h), which glibc's headers
// lack.
constexpr int kTiocmLoop = 0x8000;

// A device without modem control answers ENOTTY (a USB adapter's driver
// without tiocmget) or EINVAL (a pseudo-terminal): it has no loop to offer.
BOOL FailNotOffered(int error) { return FailWithErrno(error == EINVAL ? ENOTTY : error); }

}  // namespace

BOOL GetInternalLoopback(HANDLE port_handle, BOOL* on) {
  SerialPort* port = PortFromHandle(port_handle);
  if (port == nullptr) return FALSE;
  if (on == nullptr) return FailWithErrno(EINVAL);
  int lines = 0;
  if (ioctl(port->fd, TIOCMGET, &lines) != 0) return FailNotOffered(errno);
  *on = (lines & kTiocmLoop) != 0 ? TRUE : FALSE;
  return TRUE;
}

BOOL SetInternalLoopback(HANDLE port_handle, BOOL on) {
  SerialPort* port = PortFromHandle(port_handle);
  if (port == nullptr) return FALSE;
  int lines = kTiocmLoop;
  if (ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &lines) != 0) return FailNotOffered(errno);
  // USB serial drivers take TIOCMBIS and keep only DTR and RTS of it:
  // the bit read back is the driver's answer.
  int now = 0;
  if (ioctl(port->fd, TIOCMGET, &now) != 0) return FailNotOffered(errno);
  if (((now & kTiocmLoop) != 0) != (on != FALSE)) return FailWithErrno(ENOTTY);
  port->loopback_ours = on != FALSE;
  return TRUE;
}

BOOL GetLowLatency(HANDLE port_handle, BOOL* on) {
  SerialPort* port = PortFromHandle(port_handle);
  if (port == nullptr) return FALSE;
  if (on == nullptr) return FailWithErrno(EINVAL);
  serial_struct info{};
  if (ioctl(port->fd, TIOCGSERIAL, &info) != 0) return FailNotOffered(errno);
  *on = (info.flags & ASYNC_LOW_LATENCY) != 0 ? TRUE : FALSE;
  return TRUE;
}

void PutBackInternalLoopback(SerialPort& port) {
  if (!port.loopback_ours) return;
  int lines = kTiocmLoop;
  ioctl(port.fd, TIOCMBIC, &lines);
  port.loopback_ours = false;
}

}  // namespace win32
