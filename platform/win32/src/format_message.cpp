// FormatMessageA: the system's own text for a code: strerror of the errno
// behind the process's last failure with that code, whatever failed since;
// a generic line for a code that no errno has given yet. In French, from
// the layer's own words, so that the text does not hang on the locale nor
// on the locale data installed.
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "french_texts.h"
#include "last_error.h"

namespace {

const char* GenericText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "Success";
    case ERROR_INVALID_FUNCTION: return "The device does not support this request";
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
    case ERROR_OPERATION_ABORTED: return "The wait was ended by the port's close";
    default: return nullptr;
  }
}

std::string SystemText(int errno_value) {
  char buffer[256];
  // The GNU strerror_r: returns the text, not always in buffer.
  return strerror_r(errno_value, buffer, sizeof buffer);
}

// An errno the French words lack: the system's French if its locale data
// is there, else its untranslated text; never the process's locale.
std::string SystemFrenchText(int errno_value) {
  static const locale_t french = [] {
    const locale_t found = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", nullptr);
    return found != nullptr ? found : newlocale(LC_ALL_MASK, "C", nullptr);
  }();
  return french != nullptr ? strerror_l(errno_value, french) : SystemText(errno_value);
}

std::string FrenchText(int behind, DWORD code) {
  if (behind != 0) {
    const char* text = win32::FrenchErrnoText(behind);
    return text != nullptr ? text : SystemFrenchText(behind);
  }
  const char* text = win32::FrenchCodeText(code);
  return text != nullptr ? text : std::string();
}

}  // namespace

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                            void*) {
  if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
    win32::FailWithErrno(EINVAL);
    return 0;
  }
  const int behind = win32::ErrnoBehind(dwMessageId);
  std::string text;
  if (PRIMARYLANGID(static_cast<WORD>(dwLanguageId)) == LANG_FRENCH) {
    text = FrenchText(behind, dwMessageId);
  } else if (behind != 0) {
    text = SystemText(behind);
  } else if (const char* generic = GenericText(dwMessageId)) {
    text = generic;
  }
  if (text.empty()) {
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
