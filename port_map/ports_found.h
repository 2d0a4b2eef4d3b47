// The serial devices present, and which port of the map leads to each:
// what the window's messages and testrs232-ports show. No Qt here.
#pragma once

#include <string>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"

// The ports the window offers.
constexpr unsigned kFirstPort = 1;
constexpr unsigned kLastPort = 4;

struct DevicePresent {
  win32::SerialDeviceInfo info;
  std::vector<unsigned> ports;  // n of each COMn of the map that leads to it now, in order
  // (the map's links are resolved, so a by-id link counts)
};

// The one list of serial devices present, in the kernel's natural order.
std::vector<DevicePresent> SerialDevicesPresent();

// Whether COMn may be given to an adapter: the map has no entry for it and
// its default /dev/ttyS<n-1> has no UART behind it (the console's counts).
bool FreePort(unsigned number);
