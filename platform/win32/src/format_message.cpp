// FormatMessageA: the system's own text for a code: strerror of the errno
// behind this thread's last failure with that code, whatever failed since;
// a generic line for a code that no errno has given yet.
#include <cerrno>
#include <cstring>
#include <string>

#include "last_error.h"

namespace {

const char* GenericText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "Success";
    case ERROR_FILE_NOT_FOUND: return "No such port or device";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_INVALID_HANDLE: return "Not an open port";
    case ERROR_BAD_UNIT: return "The device went away";
    case ERROR_GEN_FAILURE: return "Input/output failure";
    case ERROR_SHARING_VIOLATION: return "The port is in use by another program";
    case ERROR_NOT_SUPPORTED: return "Not a serial port";
    case ERROR_FILE_EXISTS: return "File exists";
    case ERROR_ALREADY_EXISTS: return "Changed by another writer meanwhile";
    case ERROR_INVALID_PARAMETER: return "Invalid argument";
    case ERROR_INSUFFICIENT_BUFFER: return "Buffer too small";
    case ERROR_CANT_RESOLVE_FILENAME: return "Too many levels of symbolic links";
    case ERROR_DEVICE_IN_USE: return "The device is the system console";
    default: return nullptr;
  }
}

std::string SystemText(int errno_value) {
  char buffer[256];
  // The GNU strerror_r: returns the text, not always in buffer.
  return strerror_r(errno_value, buffer, sizeof buffer);
}

}  // namespace

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize, void*) {
  if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
    win32::FailWithErrno(EINVAL);
    return 0;
  }
  std::string text;
  if (const int behind = win32::ErrnoBehind(dwMessageId); behind != 0) {
    text = SystemText(behind);
  } else if (const char* generic = GenericText(dwMessageId)) {
    text = generic;
  } else {
    win32::FailWithErrno(EINVAL);
    return 0;
  }
  if (text.size() + 1 > nSize) {
    win32::FailWithErrno(ERANGE);
    return 0;
  }
  std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}
