/*
 * Answers for one port name with the path it resolves to, written as a list of one entry; each
 * failure goes through FailWithErrno and returns 0.
 */
#include <cerrno>
#include <cstring>

#include "last_error.h"
#include "port_names.h"

DWORD WINAPI QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax) {
  if (lpDeviceName == nullptr || lpTargetPath == nullptr) {
    win32::FailWithErrno(EINVAL);
    return 0;
  }
  if (!win32::PortNumber(lpDeviceName)) {
    win32::FailWithErrno(ENOENT);
    return 0;
  }
  const std::string device = win32::ResolvePort(lpDeviceName).shown;
  const size_t stored = device.size() + 2;  // the path, its NUL and the list's closing NUL
  // A 10-character path needs 12 bytes: a ucchMax of 11 fails before anything is written.
  if (stored > ucchMax) {
    win32::FailWithErrno(ERANGE);
    return 0;
  }
  std::memcpy(lpTargetPath, device.data(), device.size());
  lpTargetPath[device.size()] = '\0';
  lpTargetPath[device.size() + 1] = '\0';
  return static_cast<DWORD>(stored);
}
