#include "ui/port_messages.h"

#include "shown_text/outside_text.h"
#include "port_map/port_words.h"

// Paths and the system's texts are UTF-8, shown whatever they hold; paths
// come from outside (the map's links) and show as outside text.
AnsiString PortAndDevice(const char* port) { return AnsiString::FromUtf8Lossy(PortAndDeviceText(port)); }

AnsiString PortAndOpenedDevice(const char* port, HANDLE opened) {
  char device[4096];
  const DWORD length = GetFinalPathNameByHandleA(opened, device, sizeof device, 0);
  if (length == 0 || length >= sizeof device) return PortAndDevice(port);
  return AnsiString(port) + " (" + AnsiString::FromUtf8Lossy(OutsideText(device)) + ")";
}

AnsiString SystemReason(DWORD error) { return AnsiString::FromUtf8Lossy(SystemReasonText(error)); }

AnsiString OpenFailureMessage(const char* port, DWORD error) {
  return AnsiString::FromUtf8Lossy(OpenFailureText(port, error));
}

AnsiString SetupFailureMessage(const char* port, DWORD error) {
  return AnsiString::FromUtf8Lossy(SetupFailureText(port, error));
}
