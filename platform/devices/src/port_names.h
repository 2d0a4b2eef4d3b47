// Which device a port name ("COM1") stands for: a symbolic link in the
// port map, $XDG_CONFIG_HOME/<program>/ports/COMn, or else /dev/ttyS<n-1>.
#pragma once

#include <string>

#include "devices/devices.h"

namespace win32 {

// Where the port map keeps the link of port n; empty when there is no
// home to hold a map, or no program name to name its folder.
std::string PortMapEntry(unsigned number);

struct PortDevice {
  std::string path;   // what to open: the device, or the map's link to it
  std::string shown;  // the device as the operator should see it
  int error = 0;      // errno when the name stands for no device
};

// Whether a name is a device path ("/dev/ttyUSB0"): absolute, not empty
// past its slash.
bool IsDevicePath(const char* name);

// Resolves a port name, or a device path as itself. A dangling link gives
// ENOENT, a looping one ELOOP.
PortDevice ResolvePort(const char* name);

}  // namespace win32
