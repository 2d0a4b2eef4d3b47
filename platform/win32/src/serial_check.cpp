#include "serial_check.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "last_error.h"
#include "serial_device.h"
#include "win32/win32.h"

namespace win32 {
namespace {

std::string CharDeviceEntry(const struct stat& status) {
  return "/sys/dev/char/" + std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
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
  switch (KindOfDevice(status)) {
    case DeviceKind::not_serial:
      return ENOTTY;
    case DeviceKind::system_console:
      return kSystemConsole;
    case DeviceKind::serial_port:
      break;
  }
  if (UartAbsent(status)) return ENODEV;
  return 0;
}

BOOL CheckSerialDevice(const std::string& device) {
  struct stat status {};
  const int refusal = RefusalBeforeOpen(device, status);
  // INT_MIN is no errno, so this case must be caught before FailWithErrno.
  if (refusal == kSystemConsole) return FailWithCode(ERROR_DEVICE_IN_USE);
  if (refusal != 0) return FailWithErrno(refusal);
  // access tests the real user ID, not the effective one, and opens nothing.
  if (access(device.c_str(), R_OK | W_OK) != 0) return FailWithErrno(errno);
  return TRUE;
}

}  // namespace win32
