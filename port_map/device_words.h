// What a serial device is, in the operator's words (French, UTF-8), and
// the joining of such words: the pieces that the words about ports and the
// records of ports given are built of. No Qt here.
#pragma once

#include <string>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"

// The parts that are not empty, separated: "a, b".
std::string Joined(const std::vector<std::string>& parts, const char* separator = ", ");

// What a device is: "FT232R USB UART (FTDI, 0403:6001, n° de série A1)",
// "port série (pilote serial, pnp)".
std::string DeviceWhat(const win32::SerialDeviceInfo& info);

// The same, short, for the window's list: the adapter's product, maker and
// kernel name, "FT232R USB UART de FTDI (ttyUSB0)"; a port of another bus
// by its kernel name and driver, "port série (ttyS0, pilote serial)".
std::string DeviceShortWhat(const win32::SerialDeviceInfo& info);
