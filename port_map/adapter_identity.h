// An adapter known by what it is, not by the name a link gives it: its
// USB ids and serial number, and for one without a serial number the
// socket it is in (its by-path name). Two adapters alike with no serial
// number share a by-id name, which udev gives to the one plugged last;
// their sockets tell them apart. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

// Empty for what is not a USB adapter (a UART, a pseudo-terminal), and for
// an adapter without a serial number that has no socket to go by.
std::string AdapterIdentity(const win32::SerialDeviceInfo& info);

// Whether a by-id name of the adapter can only ever be its own: it has a
// serial number and no other device present has the same.
bool OwnsItsById(const win32::SerialDeviceInfo& info, const std::vector<DevicePresent>& present);

// The device present that a link's text names: its by-id, by-path or
// kernel name.
std::optional<win32::SerialDeviceInfo> DeviceNamed(const std::string& name, const std::vector<DevicePresent>& present);
