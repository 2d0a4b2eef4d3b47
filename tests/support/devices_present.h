// For tests only: the serial devices that the window's messages list,
// taken from a sysfs-shaped tree of the test's own instead of this machine's
// (for what the virtual machine cannot run). The system's code has no way
// to this header.
#pragma once

#include "devices/devices.h"
#include "win32/win32.h"

// Defined with the list, in port_map/ports_found.cpp; {} is this machine again.
void UseDeviceRootsForTests(const win32::DeviceRoots& roots);
