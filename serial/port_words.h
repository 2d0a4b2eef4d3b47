// The operator's words about ports, in French and UTF-8, said the same way
// by the window and by testrs232-ports (the window turns them into its
// code page). No Qt here.
#pragma once

#include <string>
#include <vector>

#include "win32/win32.h"
#include "serial/ports_found.h"

// Why a port could not be opened, from the error that the open left.
const char* OpenReasonText(DWORD error);

// Why device could not be opened for access: the group to join, or, when
// the account has joined it since this session began, how to get a session
// that has it.
std::string AccessDeniedText(const std::string& device);

// What a device is: "FT232R USB UART (FTDI, 0403:6001, n° de série A1)",
// "port série (pilote serial, pnp)".
std::string DeviceWhat(const win32::SerialDeviceInfo& info);

// One line of the list: the device, what it is, its by-id name, the ports
// that lead to it.
std::string DeviceLine(const DevicePresent& device);

// For a port that leads to no serial device: the devices present and the
// command that makes one of them that port, or that none is present.
std::string DevicesPresentText(const std::string& port, const std::vector<DevicePresent>& devices);

// For a busy port: who holds it, and what to do about ModemManager; or
// that nobody can be seen holding it.
std::string HoldersText(const std::vector<win32::PortHolderInfo>& holders);
