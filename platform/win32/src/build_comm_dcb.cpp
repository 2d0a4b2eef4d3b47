// BuildCommDCBA for a bare port name ("COM1", "com2:") or a device path, the
// forms that CreateFileA takes: the defaults of a fresh definition, the line settings left as
// they were. MODE's longer forms ("baud=9600 ...", "9600,n,8,1") are refused.
#include <cerrno>
#include <string>

#include "last_error.h"
#include "port_names.h"

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What every definition sets unless it says otherwise: XON/XOFF, CTS/DSR
// flow and DSR sensitivity off, DTR and RTS on.
void SetDefaults(DCB& dcb) {
  dcb.DCBlength = sizeof(DCB);
  dcb.fBinary = 1;
  dcb.fOutX = 0;
  dcb.fInX = 0;
  dcb.fOutxCtsFlow = 0;
  dcb.fOutxDsrFlow = 0;
  dcb.fDsrSensitivity = 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.XonLim = 2048;
  dcb.XoffLim = 512;
}

}  // namespace

BOOL WINAPI BuildCommDCBA(LPCSTR lpDef, LPDCB lpDCB) {
  if (lpDef == nullptr || lpDCB == nullptr) return win32::FailWithErrno(EINVAL);
  std::string name = Trim(lpDef);
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (!win32::PortNumber(name.c_str()) && !win32::IsDevicePath(name.c_str())) return win32::FailWithErrno(EINVAL);
  SetDefaults(*lpDCB);
  return TRUE;
}
