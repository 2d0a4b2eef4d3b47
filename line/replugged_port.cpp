#include "line/replugged_port.h"

#include "port_map/adapter_identity.h"
#include "line/line_block.h"

namespace {

// The map's link for the port now, as written; empty for anything else.
std::string LinkNow(const std::string& port) {
  const std::optional<unsigned> number = win32::PortNumber(port.c_str());
  if (!number) return std::string();
  const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(*number);
  return entry.kind == win32::PortMapEntryInfo::kLink && !entry.device.empty() ? entry.link : std::string();
}

// What the link leads to now: another adapter plugged into the same
// socket, or a twin that udev gave the by-id name to, is not ours.
std::string AdapterBehind(const std::string& link) {
  const std::vector<DevicePresent> present = SerialDevicesPresent();
  const std::optional<win32::SerialDeviceInfo> info = DeviceNamed(link, present);
  return info ? AdapterIdentity(*info, present) : std::string();
}

}  // namespace

OpenedPort DescribeOpenedPort(const char* port, const DCB& dcb) {
  OpenedPort opened;
  opened.port = port;
  if (const std::optional<unsigned> number = win32::PortNumber(port)) {
    const win32::PortMapEntryInfo entry = win32::DescribePortMapEntry(*number);
    if (entry.kind == win32::PortMapEntryInfo::kLink) opened.link = entry.link;
  }
  opened.adapter = AdapterBehind(opened.link);
  opened.dcb = dcb;
  return opened;
}

bool DeviceGone(HANDLE opened) { return !ClearCommError(opened, nullptr, nullptr) && GetLastError() == ERROR_BAD_UNIT; }

HANDLE ReopenSameAdapter(const OpenedPort& opened) {
  if (opened.link.empty() || LinkNow(opened.port) != opened.link) return INVALID_HANDLE_VALUE;
  if (AdapterBehind(opened.link) != opened.adapter) return INVALID_HANDLE_VALUE;
  HANDLE port = OpenLine(opened.port.c_str());
  if (port == INVALID_HANDLE_VALUE) return port;
  DCB dcb = opened.dcb;
  if (!SetCommState(port, &dcb)) {
    CloseHandle(port);
    return INVALID_HANDLE_VALUE;
  }
  return port;
}
