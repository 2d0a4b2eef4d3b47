#include "platform/win32/serial_check.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>

#include "platform/win32/last_error.h"
#include "platform/win32/win32.h"

namespace win32 {
namespace {

std::string CharDeviceEntry(const struct stat& status) {
  return "/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
}

// A character device that the kernel files under another class than tty
// (a watchdog, a disk, /dev/null): opening it may already do something.
// Pseudo-terminal slaves have no entry there and pass.
bool OfAnotherClass(const struct stat& status) {
  const std::string entry = CharDeviceEntry(status) + "/subsystem";
  char target[PATH_MAX];
  const ssize_t length = readlink(entry.c_str(), target, sizeof target - 1);
  if (length <= 0) return false;
  const std::string subsystem(target, static_cast<size_t>(length));
  return subsystem.size() < 4 || subsystem.compare(subsystem.size() - 4, 4, "/tty") != 0;
}

// The serial core registers a node for each port a driver reserves; the
// port's type (0: unknown) and clock tell one with no UART behind it.
bool UartAbsent(const struct stat& status) {
  for (const char* attribute : {"/type", "/uartclk"}) {
    std::ifstream file(CharDeviceEntry(status) + attribute);
    std::string value;
    if (file >> value && value == "0") return true;
  }
  return false;
}

}  // namespace

int RefusalBeforeOpen(const std::string& device, struct stat& status) {
  if (stat(device.c_str(), &status) != 0) return errno;
  if (!S_ISCHR(status.st_mode) || OfAnotherClass(status)) return ENOTTY;
  if (UartAbsent(status)) return ENODEV;
  return 0;
}

BOOL CheckSerialDevice(const std::string& device) {
  struct stat status {};
  if (const int refusal = RefusalBeforeOpen(device, status); refusal != 0) return FailWithErrno(refusal);
  if (access(device.c_str(), R_OK | W_OK) != 0) return FailWithErrno(errno);
  return TRUE;
}

}  // namespace win32
