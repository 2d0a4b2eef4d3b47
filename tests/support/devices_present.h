// For tests only: the serial devices that the window's messages list,
// taken from a sysfs-shaped tree of the test's own instead of this machine's
// (for what the virtual machine cannot run).
#pragma once

#include "devices/devices.h"
#include "port_map/ports_found.h"

// {} is this machine again.
inline void UseDeviceRootsForTests(const win32::DeviceRoots& roots) { DeviceRootsRead() = roots; }
