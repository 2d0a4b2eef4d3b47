/*
 * Judges a device by its file status, kind and UART attributes without opening it;
 * CheckSerialDevice adds an access check and turns the verdict into a last-error code.
 */
#include "serial_check.h"

#include <unistd.h>

#include <cerrno>

#include "last_error.h"
#include "serial_device.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {

int RefusalBeforeOpen(const std::string& device, struct stat& status) {
  if (stat(device.c_str(), &status) != 0) return errno;
  switch (KindOfDevice(status)) {
    case DeviceKind::not_serial: return ENOTTY;
    case DeviceKind::system_console: return kSystemConsole;
    case DeviceKind::serial_port: break;
  }
  if (UartAbsent(SysfsEntryOf(status.st_rdev))) return ENODEV;
  return 0;
}

BOOL CheckSerialDevice(const std::string& device) {
  struct stat status {};
  const int refusal = RefusalBeforeOpen(device, status);
  // kSystemConsole is INT_MIN, not an errno, so it must be handled before FailWithErrno.
  if (refusal == kSystemConsole) return FailWithCode(ERROR_DEVICE_IN_USE);
  if (refusal != 0) return FailWithErrno(refusal);
  if (access(device.c_str(), R_OK | W_OK) != 0) return FailWithErrno(errno);
  return TRUE;
}

}  // namespace win32
