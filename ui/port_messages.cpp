#include "ui/port_messages.h"

#include "shown_text/outside_text.h"
#include "port_map/port_words.h"

namespace {
// The device port stands for now; empty for no port name.
std::string DeviceOf(const char* port) {
  char device[4096];
  return QueryDosDeviceA(port, device, sizeof device) == 0 ? std::string() : std::string(device);
}
}  // namespace

// Paths and the system's texts are UTF-8, shown whatever they hold; paths
// come from outside (the map's links) and show as outside text.
AnsiString PortAndDevice(const char* port) {
  const std::string device = DeviceOf(port);
  if (device.empty()) return AnsiString(port);
  return AnsiString(port) + " (" + AnsiString::FromUtf8Lossy(OutsideText(device)) + ")";
}

AnsiString PortAndOpenedDevice(const char* port, HANDLE opened) {
  char device[4096];
  const DWORD length = GetFinalPathNameByHandleA(opened, device, sizeof device, 0);
  if (length == 0 || length >= sizeof device) return PortAndDevice(port);
  return AnsiString(port) + " (" + AnsiString::FromUtf8Lossy(OutsideText(device)) + ")";
}

AnsiString SystemReason(DWORD error) { return AnsiString::FromUtf8Lossy(SystemReasonText(error)); }

namespace {
// Access refused may mean a group joined since this session began.
std::string OpenReason(const char* port, DWORD error) {
  const std::string device = error == ERROR_ACCESS_DENIED ? DeviceOf(port) : std::string();
  return device.empty() ? OpenReasonText(error) : AccessDeniedText(device);
}
}  // namespace

AnsiString OpenFailureMessage(const char* port, DWORD error) {
  // An unreadable map hides every link: the device is not the matter.
  if (error == ERROR_ACCESS_DENIED) {
    const win32::PortMapFolderInfo folder = win32::DescribePortMapFolder();
    if (folder.error != ERROR_SUCCESS)
      return "Impossible d'ouvrir " + AnsiString(port) + " : le dossier des ports " +
             AnsiString::FromUtf8Lossy(OutsideText(folder.folder)) + " ne peut pas être lu"_ansi +
             SystemReason(folder.error) + ", on ne sait donc pas où mène le port. "_ansi +
             AnsiString::FromUtf8Lossy(MapFolderRemedyText(folder));
  }
  // The system's words first: they are those of the open's own errno.
  AnsiString message = "Impossible d'ouvrir " + PortAndDevice(port) + " : " +
                       AnsiString::FromUtf8Lossy(OpenReason(port, error)) + SystemReason(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_SUPPORTED:
    case ERROR_DEVICE_IN_USE:  // the console: another port is wanted
      return message + "\n" + AnsiString::FromUtf8Lossy(DevicesPresentText(port, SerialDevicesPresent()));
    case ERROR_SHARING_VIOLATION: {
      const std::string device = DeviceOf(port);
      if (device.empty()) return message;
      return message + "\n" + AnsiString::FromUtf8Lossy(HoldersText(win32::FindPortHolders(device)));
    }
    default: return message;
  }
}

AnsiString SetupFailureMessage(const char* port, DWORD error) {
  return "Impossible de configurer " + PortAndDevice(port) +
         " : le périphérique refuse ces réglages. Le port n'est pas utilisé."_ansi + SystemReason(error);
}
