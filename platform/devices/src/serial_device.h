// Which terminals are serial ports. The kernel's tty class holds more than
// serial lines: the operator's own terminal, the consoles, the
// pseudo-terminal multiplexer and masters. Opening those as a port would
// put a terminal someone is using in raw mode, or take the system's console.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win32 {

enum class DeviceKind {
  serial_port,     // a serial line, or a pseudo-terminal slave (a virtual cable)
  not_serial,      // anything else: not a terminal, or a terminal that is no line
  system_console,  // a serial line that the system uses as its console
};

// Judged from what stat(2) says of the device, before it is opened.
DeviceKind KindOfDevice(const struct stat& status);

// A pseudo-terminal master however it was reached (it answers TIOCGPTN).
bool IsPseudoTerminalMaster(int fd);

// The sysfs directory of a character device: /sys/dev/char/MAJOR:MINOR.
std::string SysfsEntryOf(dev_t device);

// The serial core registers a node for each port a driver reserves, UART
// or not; the port's type (0: unknown) or clock (0) in its sysfs directory
// tells one with no UART behind it.
bool UartAbsent(const std::string& sysfs_entry);

}  // namespace win32
