/*
 * Pairs each serial device found under the device roots with the port numbers whose map entries
 * lead to it, and tells whether a number is still free. Both questions use one shared set of
 * roots, which tests can replace.
 */
#include "serial/ports_found.h"

namespace {

win32::DeviceRoots& Roots() {
  static win32::DeviceRoots roots;
  return roots;
}

}  // namespace

std::vector<DevicePresent> SerialDevicesPresent() {
  std::vector<win32::PortMapEntryInfo> entries;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) entries.push_back(win32::DescribePortMapEntry(n));

  std::vector<DevicePresent> present;
  for (win32::SerialDeviceInfo& info : win32::ListSerialDevices(Roots())) {
    DevicePresent device{std::move(info), {}};
    for (unsigned n = kFirstPort; n <= kLastPort; ++n) {
      // info was moved from above, so the comparison has to read device.info.
      if (entries[n - kFirstPort].device == device.info.device) device.ports.push_back(n);
    }
    present.push_back(std::move(device));
  }
  return present;
}

bool FreePort(unsigned number) {
  return win32::DescribePortMapEntry(number).kind == win32::PortMapEntryInfo::kDefault &&
         !win32::UartPresent(win32::DefaultPortLine(number), Roots());
}

// Declared for tests only, in tests/support/devices_present.h.
void UseDeviceRootsForTests(const win32::DeviceRoots& roots) { Roots() = roots; }
