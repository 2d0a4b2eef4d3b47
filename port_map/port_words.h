// The operator's words about ports, in French and UTF-8, said the same way
// by the window and by testrs232-ports (the window turns them into its
// code page). No Qt here.
#pragma once

#include <string>
#include <vector>

#include "port_map/device_words.h"
#include "port_map/ports_found.h"
#include "devices/devices.h"
#include "win32/win32.h"

struct PortsResolved;
struct PortGiven;

// The system's own words for an error, in French whatever the locale, in
// brackets (" [...]"), or nothing.
std::string SystemReasonText(DWORD error);

// What to do once a port's holder has let it go: the window's words, and
// those of a command that is run again.
constexpr char kAgainInWindow[] = "cliquez de nouveau sur le bouton « OK » de la fenêtre";

// Why a port could not be opened, from the error that the open left.
std::string OpenReasonText(DWORD error, const char* again = kAgainInWindow);

// The device a port name ("COM1") stands for now, or a device path itself;
// empty for no port name.
std::string DeviceOfPort(const char* port);

// "COM1 (/dev/ttyUSB0)", or the device path alone, shown as outside text.
std::string PortAndDeviceText(const char* port);

// Why port could not be opened, as the window and testrs232-loop say it:
// the reason and its remedy, the system's words, and what helps next (the
// serial ports present, who holds it; an unreadable port map first).
std::string OpenFailureText(const char* port, DWORD error, const char* again = kAgainInWindow);

// The device refused the settings; nothing is used.
std::string SetupFailureText(const char* port, DWORD error);

// Why device could not be opened for access: the group to join, or, when
// the account has joined it since this session began, how to get a session
// that has it.
std::string AccessDeniedText(const std::string& device);

// One line of the list: the device, what it is, its by-id name, the ports
// that lead to it.
std::string DeviceLine(const DevicePresent& device);

// What is at device, by the checks of the window's "OK" and the list:
// "pseudo-terminal", "pas un port série", the console, ...
std::string WhatIsThere(const std::string& device, const std::vector<DevicePresent>& present);

// For a port whose link leads to no device: that it is kept for the
// adapter given it, unplugged; else why it leads nowhere (no serial port
// there, or a link that loops).
std::string LeadsNowhereText(const win32::PortMapEntryInfo& entry, const PortGiven* given);

// "<entry> n'est pas un lien de testrs232-ports": a name in the map's
// folder that is not a link of ours, shown as outside text.
std::string NotOurLinkText(const win32::PortMapEntryInfo& entry);

// The tooltip of COMn in the window's list: where it leads and what is
// there (the adapter's product, maker and kernel name, no serial port, the
// console, or kept for an adapter that is unplugged); and whether the port
// was given by itself. Code page 1252 carries it whole.
std::string PortHint(unsigned number, const PortsResolved& resolved);

// The ports of the map but except that lead to a device now (a
// pseudo-terminal mapped by hand counts; the console does not).
std::vector<unsigned> PortsLeadingToADevice(unsigned except = 0);

// For a port that leads to no serial device: the devices present and the
// command that makes one of them that port; the other ports that lead to a
// device when none is present; or that there is none at all.
std::string DevicesPresentText(const std::string& port, const std::vector<DevicePresent>& devices);

// For a busy port: who holds it, and what to do about ModemManager; or
// that nobody can be seen holding it.
std::string HoldersText(const std::vector<win32::PortHolderInfo>& holders);

// For a port map folder that cannot be read: how to make it readable
// again (the group "dialout" is no remedy for it).
std::string MapFolderRemedyText(const win32::PortMapFolderInfo& folder);
