#include "serial_device.h"

#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "files.h"

namespace win32 {
namespace {

// Device numbers, as the kernel's Documentation/admin-guide/devices.txt
// gives them.
constexpr unsigned kBsdPtyMaster = 2;
constexpr unsigned kVirtualConsoles = 4;  // minors 0-63; 64 and up are ttyS
constexpr unsigned kLastVirtualConsole = 63;
constexpr unsigned kTtyAux = 5;  // 0 /dev/tty, 1 /dev/console, 2 /dev/ptmx
constexpr unsigned kUnix98MasterFirst = 128, kUnix98MasterLast = 135;

// A character device that the kernel files under another class than tty
// (a watchdog, a disk, /dev/null): opening it may already do something.
// Pseudo-terminal slaves have no entry there and pass.
bool OfAnotherClass(dev_t device) {
  const std::string subsystem = LinkText(SysfsEntryOf(device) + "/subsystem");
  if (subsystem.empty()) return false;
  return subsystem.size() < 4 || subsystem.compare(subsystem.size() - 4, 4, "/tty") != 0;
}

bool NotALine(dev_t device) {
  const unsigned kind = major(device);
  return kind == kBsdPtyMaster || (kind == kVirtualConsoles && minor(device) <= kLastVirtualConsole) ||
         kind == kTtyAux || (kind >= kUnix98MasterFirst && kind <= kUnix98MasterLast);
}

// The devices that the kernel writes its console to, by number:
// /sys/class/tty/console/active names them ("tty0 ttyS0").
bool IsSystemConsole(dev_t device) {
  std::ifstream active("/sys/class/tty/console/active");
  std::string name;
  while (active >> name) {
    if (name.find('/') != std::string::npos || name == "." || name == "..") continue;
    std::ifstream numbers("/sys/class/tty/" + name + "/dev");
    unsigned kind = 0, unit = 0;
    char colon = 0;
    if (numbers >> kind >> colon >> unit && colon == ':' && makedev(kind, unit) == device) return true;
  }
  return false;
}

}  // namespace

DeviceKind KindOfDevice(const struct stat& status) {
  if (!S_ISCHR(status.st_mode) || OfAnotherClass(status.st_rdev) || NotALine(status.st_rdev))
    return DeviceKind::not_serial;
  if (IsSystemConsole(status.st_rdev)) return DeviceKind::system_console;
  return DeviceKind::serial_port;
}

std::string SysfsEntryOf(dev_t device) {
  return "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

bool UartAbsent(const std::string& sysfs_entry) {
  for (const char* attribute : {"/type", "/uartclk"}) {
    std::ifstream file(sysfs_entry + attribute);
    std::string value;
    if (file >> value && value == "0") return true;
  }
  return false;
}

bool IsPseudoTerminalMaster(int fd) {
  unsigned number = 0;
  return ioctl(fd, TIOCGPTN, &number) == 0;
}

}  // namespace win32
