// What CreateFileA looks at before it opens a device, so that nothing but
// a serial terminal is ever opened; CheckSerialDevice gives the same
// verdict to those who only ask.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win32 {

// 0 when device (links followed) may be opened as a serial port, else the
// errno that tells why not: ENOENT and the like for a missing device,
// ENOTTY for one that is no serial terminal, ENODEV for a UART port with
// no UART. status is the device's, when stat succeeded.
int RefusalBeforeOpen(const std::string& device, struct stat& status);

}  // namespace win32
