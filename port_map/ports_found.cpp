#include "port_map/ports_found.h"

namespace {

win32::DeviceRoots& Roots() {
  static win32::DeviceRoots roots;
  return roots;
}

}  // namespace

std::vector<DevicePresent> SerialDevicesPresent() {
  // The window's ports, and any other COMn of the map: an adapter mapped
  // by hand to COM7 has its port, and is given none by itself.
  std::vector<unsigned> numbers;
  for (unsigned n = kFirstPort; n <= kLastPort; ++n) numbers.push_back(n);
  for (unsigned n : win32::MappedPorts()) {
    if (n > kLastPort) numbers.push_back(n);
  }
  std::vector<win32::PortMapEntryInfo> entries;
  for (unsigned n : numbers) entries.push_back(win32::DescribePortMapEntry(n));

  std::vector<DevicePresent> present;
  for (win32::SerialDeviceInfo& info : win32::ListSerialDevices(Roots())) {
    DevicePresent device{std::move(info), {}};
    for (size_t k = 0; k < numbers.size(); ++k) {
      if (entries[k].device == device.info.device) device.ports.push_back(numbers[k]);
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
