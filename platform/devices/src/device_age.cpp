/*
 * Measures the milliseconds since a device node was last modified; 0 also stands for a failed
 * look-up.
 */
#include <sys/stat.h>

#include <ctime>

#include "devices/devices.h"

namespace win32 {

DWORD DeviceAgeMs(const std::string& device) {
  struct stat status {};
  timespec now{};
  if (stat(device.c_str(), &status) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  // The nanosecond part may be negative: 3.9 s to 5.1 s gives 2000 - 800 = 1200.
  const long long ms = (static_cast<long long>(now.tv_sec) - status.st_mtim.tv_sec) * 1000 +
                       (now.tv_nsec - status.st_mtim.tv_nsec) / 1000000;
  if (ms <= 0) return 0;
  return ms >= static_cast<long long>(MAXDWORD) ? MAXDWORD : static_cast<DWORD>(ms);
}

}  // namespace win32
