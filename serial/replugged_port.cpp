/*
 * Records the map link a port name had when it was opened, tells when the device behind the handle
 * has gone, and reopens the port only while the map still shows that same link. The record must be
 * made at opening time, since the reopening trusts nothing else.
 */
#include "serial/replugged_port.h"

#include <strings.h>

#include <cstdlib>

namespace {

unsigned PortNumberOf(const std::string& port) {
  // "COM7" gives 7; "COM" alone and "COMx" give 0, which callers take as no port number.
  if (port.size() < 4 || strncasecmp(port.c_str(), "COM", 3) != 0) return 0;
  return static_cast<unsigned>(std::strtoul(port.c_str() + 3, nullptr, 10));
}

// The map's link for the port now, as written; empty for anything else.
std::string LinkNow(const std::string& port) {
  const unsigned number = PortNumberOf(port);
  if (number == 0) return std::string();
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(number);
  return entry.kind == win32::PortMapEntryInfo::kLink && !entry.device.empty() ? entry.link : std::string();
}

}  // namespace

OpenedPort DescribeOpenedPort(const char* port, const DCB& dcb) {
  OpenedPort opened;
  opened.port = port;
  const unsigned number = PortNumberOf(opened.port);
  if (number != 0) {
    const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(number);
    if (entry.kind == win32::PortMapEntryInfo::kLink) opened.link = entry.link;
  }
  opened.dcb = dcb;
  return opened;
}

bool DeviceGone(HANDLE opened) {
  return !ClearCommError(opened, nullptr, nullptr) && GetLastError() == ERROR_BAD_UNIT;
}

HANDLE ReopenSameAdapter(const OpenedPort& opened) {
  // LinkNow is empty when there is no usable link, so an empty record must be refused before two
  // empties compare equal.
  if (opened.link.empty() || LinkNow(opened.port) != opened.link) return INVALID_HANDLE_VALUE;
  HANDLE port = CreateFileA(opened.port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return port;
  DCB dcb = opened.dcb;
  if (!SetCommState(port, &dcb)) {
    CloseHandle(port);
    return INVALID_HANDLE_VALUE;
  }
  return port;
}
