#include "serial/port_messages.h"

#include "serial/port_words.h"

namespace {
// Paths, device names and the system's texts are UTF-8; a character that
// code page 1252 cannot carry shows as '?', so that the message itself
// never fails and keeps the rest of its letters.
AnsiString FromSystemText(const std::string& utf8) {
  std::string text = utf8;
  for (;;) {
    try {
      return AnsiString::FromUtf8(text);
    } catch (const EEncodingError& error) {
      const size_t at = error.Character.empty() ? std::string::npos : text.find(error.Character);
      if (at != std::string::npos) {
        text.replace(at, error.Character.size(), "?");
        continue;
      }
      // Not UTF-8 at all: only its ASCII is kept.
      for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      return AnsiString(text);
    }
  }
}

}  // namespace

AnsiString PortAndDevice(const char* port) {
  char device[4096];
  if (QueryDosDeviceA(port, device, sizeof device) == 0) return AnsiString(port);
  return AnsiString(port) + " (" + FromSystemText(device) + ")";
}

AnsiString PortAndOpenedDevice(const char* port, HANDLE opened) {
  char device[4096];
  const DWORD length = GetFinalPathNameByHandleA(opened, device, sizeof device, 0);
  if (length == 0 || length >= sizeof device) return PortAndDevice(port);
  return AnsiString(port) + " (" + FromSystemText(device) + ")";
}

AnsiString SystemReason(DWORD error) {
  char text[512];
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                     sizeof text, nullptr) == 0)
    return AnsiString();
  return " [" + FromSystemText(text) + "]";
}

AnsiString OpenFailureMessage(const char* port, DWORD error) {
  // The system's words first: they are those of the open's own errno.
  AnsiString message = "Impossible d'ouvrir " + PortAndDevice(port) + " : " + FromSystemText(OpenReasonText(error)) +
                       SystemReason(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_SUPPORTED:
    case ERROR_DEVICE_IN_USE:  // the console: another port is wanted
      return message + "\n" + FromSystemText(DevicesPresentText(port, SerialDevicesPresent()));
    case ERROR_SHARING_VIOLATION: {
      char device[4096];
      if (QueryDosDeviceA(port, device, sizeof device) == 0) return message;
      return message + "\n" + FromSystemText(HoldersText(win32::FindPortHolders(device)));
    }
    default:
      return message;
  }
}

AnsiString SetupFailureMessage(const char* port, DWORD error) {
  return "Impossible de configurer " + PortAndDevice(port) +
         " : le périphérique refuse ces réglages. Le port n'est pas utilisé." + SystemReason(error);
}
