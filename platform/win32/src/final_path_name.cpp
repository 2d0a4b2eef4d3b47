// GetFinalPathNameByHandleA: the device kept with the handle at its open.
#include <cerrno>
#include <cstring>

#include "last_error.h"
#include "serial_port.h"

DWORD WINAPI GetFinalPathNameByHandleA(HANDLE hFile, LPSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags) {
  const win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return 0;
  if (dwFlags != 0 || (lpszFilePath == nullptr && cchFilePath > 0)) {
    win32::FailWithErrno(EINVAL);
    return 0;
  }
  const std::string& device = port->device;
  // Too small a buffer gets the size needed, NUL included, and success the length without it: for
  // "/dev/ttyS0", 10 characters, a buffer of 10 gives 11 and stays unwritten, one of 11 gives 10.
  if (device.size() + 1 > cchFilePath) return static_cast<DWORD>(device.size() + 1);
  std::memcpy(lpszFilePath, device.c_str(), device.size() + 1);
  return static_cast<DWORD>(device.size());
}
