// What CreateFileA looks at before it opens a device, so that nothing but
// a serial terminal is ever opened; CheckSerialDevice gives the same
// verdict to those who only ask.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <string>

namespace win32 {

// What RefusalBeforeOpen gives for the system's console, which has its own
// reason (ERROR_DEVICE_IN_USE) and no errno.
constexpr int kSystemConsole = INT_MIN;

// 0 when device (links followed) may be opened as a serial port, else the
// errno that tells why not: ENOENT and the like for a missing device,
// ENOTTY for one that is no serial line (see serial_device.h), ENODEV for
// a UART port with no UART, or kSystemConsole. status is the device's,
// when stat succeeded.
int RefusalBeforeOpen(const std::string& device, struct stat& status);

}  // namespace win32
