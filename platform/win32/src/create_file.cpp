// CreateFileA and CloseHandle for serial ports.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "dcb_termios.h"
#include "exclusive_use.h"
#include "last_error.h"
#include "low_latency.h"
#include "port_names.h"
#include "serial_check.h"
#include "serial_device.h"
#include "serial_port.h"

namespace {

HANDLE FailOpen(int errno_value, win32::Step step = win32::Step::any) {
  win32::FailWithErrno(errno_value, step);
  return INVALID_HANDLE_VALUE;
}

// What a freshly opened terminal runs with, before any SetCommState: the
// kernel raises DTR and RTS on open.
DCB InitialDcb(const termios& settings) {
  DCB base{};
  base.DCBlength = sizeof(DCB);
  base.fBinary = 1;
  base.fDtrControl = DTR_CONTROL_ENABLE;
  base.fRtsControl = RTS_CONTROL_ENABLE;
  base.fTXContinueOnXoff = 1;
  return win32::DcbFromTermios(settings, base);
}

// What OpenTerminal gives: a descriptor, or why there is none.
struct OpenedTerminal {
  int fd = -1;
  int error = 0;                // errno when there is no descriptor
  bool system_console = false;  // the device is the system's console
};

OpenedTerminal Refused(int error) { return OpenedTerminal{-1, error, false}; }

// Opens device as a terminal.
OpenedTerminal OpenTerminal(const std::string& device) {
  // Looked at before the open, so that nothing but a serial line is ever
  // opened (no file, FIFO, directory, other device or console behind a
  // port name).
  struct stat status {};
  if (const int refusal = win32::RefusalBeforeOpen(device, status); refusal != 0)
    return refusal == win32::kSystemConsole ? OpenedTerminal{-1, 0, true} : Refused(refusal);

  // O_NONBLOCK: never wait for carrier; reads and writes wait in poll.
  // EIO means nothing behind the node, wherever it comes: no such port
  // (last_error.cpp reads it so at this step).
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Refused(errno);
  // A /dev/ttyS node with no UART behind it opens (the 8250 driver only
  // sets TTY_IO_ERROR on it); its first termios call fails with EIO.
  termios settings{};
  int error = 0;
  if (fstat(fd, &status) != 0) error = errno;
  else if (!S_ISCHR(status.st_mode)) error = ENOTTY;
  else if (tcgetattr(fd, &settings) != 0) error = errno;
  if (error != 0) {
    close(fd);
    return Refused(error);
  }
  // Again on what was opened, should the path have changed meanwhile.
  const win32::DeviceKind opened = win32::KindOfDevice(status);
  if (opened != win32::DeviceKind::serial_port || win32::IsPseudoTerminalMaster(fd)) {
    close(fd);
    return opened == win32::DeviceKind::system_console ? OpenedTerminal{-1, 0, true} : Refused(ENOTTY);
  }
  return OpenedTerminal{fd, 0, false};
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, SECURITY_ATTRIBUTES*,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  // Only what a serial port takes: opened, never created, both ways,
  // exclusively, synchronously.
  if (lpFileName == nullptr || dwCreationDisposition != OPEN_EXISTING ||
      dwDesiredAccess != (GENERIC_READ | GENERIC_WRITE) || dwShareMode != 0 || dwFlagsAndAttributes != 0)
    return FailOpen(EINVAL);

  const win32::PortDevice device = win32::ResolvePort(lpFileName);
  if (device.error != 0) return FailOpen(device.error);

  const OpenedTerminal terminal = OpenTerminal(device.path);
  if (terminal.system_console) {
    win32::FailWithCode(ERROR_DEVICE_IN_USE);
    return INVALID_HANDLE_VALUE;
  }
  if (terminal.fd < 0) return FailOpen(terminal.error, win32::Step::opening);
  const int fd = terminal.fd;

  auto port = std::make_unique<win32::SerialPort>();
  port->fd = fd;
  port->owner = getpid();
  port->device = device.path;
  const int busy = win32::TakeExclusiveUse(fd, port->device, port->lock_file);
  if (busy != 0) {
    close(fd);
    return FailOpen(busy, win32::Step::taking);
  }

  termios settings{};
  int error = tcgetattr(fd, &settings) == 0 ? 0 : errno;
  if (error == 0) {
    port->found = settings;
    // The kernel raised DTR and RTS on the first open already.
    if (ioctl(fd, TIOCMGET, &port->found_lines) != 0) port->found_lines = -1;
    win32::MakeRaw(settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0 || tcgetattr(fd, &settings) != 0) error = errno;
  }
  if (error != 0) {
    win32::GiveBackExclusiveUse(fd, port->lock_file);
    close(fd);
    return FailOpen(error);
  }
  port->dcb = InitialDcb(settings);
  port->low_latency = win32::AskLowLatency(fd);
  port->line_counters = win32::ReadLineCounters(fd);
  port->opened_counted = ioctl(fd, TIOCGICOUNT, &port->at_open) == 0;
  return win32::AdoptPort(std::move(port));
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
  std::unique_ptr<win32::SerialPort> port = win32::ReleasePort(hObject);
  if (!port) return FALSE;
  win32::PutBackInternalLoopback(*port);
  if (port->low_latency) win32::GiveBackLowLatency(port->fd);
  win32::GiveBackExclusiveUse(port->fd, port->lock_file);
  // A UART's close waits for its output to drain (30 s by default) and the
  // peer may hold it with XOFF for ever: what a bounded write left is gone.
  tcflush(port->fd, TCOFLUSH);
  // The descriptor is gone even when close reports an error.
  close(port->fd);
  return TRUE;
}
