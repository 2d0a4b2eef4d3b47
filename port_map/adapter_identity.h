// An adapter known by what it is, not by the name a link gives it: its
// USB ids and serial number, and for one without a serial number, or with
// one that another adapter present shares (clones of one chip often say
// the same), the socket it is in (its by-path name). Such twins share a
// by-id name, which udev gives to the one plugged last; their sockets
// tell them apart. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

// Empty for what is not a USB adapter (a UART, a pseudo-terminal), and for
// one that needs its socket and has none to go by.
std::string AdapterIdentity(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present);

// Whether a by-id name of the adapter can only ever be its own: it has a
// serial number and no other device present has the same.
bool OwnsItsById(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present);

// The device present that a link's text names: its by-id, by-path or
// kernel name.
std::optional<win32::SerialDeviceInfo> DeviceNamed(const std::string& name, const std::vector<DevicePresent>& present);
