// BuildCommDCBA: a DCB from a definition string, in the forms of the MODE
// command: "COM1", "COM1: baud=9600 parity=N data=8 stop=1 ...",
// "COM1:9600,n,8,1,x". XON/XOFF and hardware flow control are off unless
// the definition asks for them; what it does not mention is left as it was.
#include <cerrno>
#include <cctype>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "last_error.h"
#include "port_names.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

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

// MODE's two-digit abbreviations ("96" for 9600) and plain rates.
std::optional<DWORD> Baud(const std::string& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const DWORD value = static_cast<DWORD>(std::stoul(text));
  switch (value) {
    case 11: return 110;
    case 15: return 150;
    case 30: return 300;
    case 60: return 600;
    case 12: return 1200;
    case 24: return 2400;
    case 48: return 4800;
    case 96: return 9600;
    case 19: return 19200;
    case 0: return std::nullopt;
    default: return value;
  }
}

std::optional<BYTE> Parity(const std::string& text) {
  if (text == "n") return NOPARITY;
  if (text == "o") return ODDPARITY;
  if (text == "e") return EVENPARITY;
  if (text == "m") return MARKPARITY;
  if (text == "s") return SPACEPARITY;
  return std::nullopt;
}

std::optional<BYTE> DataBits(const std::string& text) {
  if (text.size() == 1 && text[0] >= '5' && text[0] <= '8') return static_cast<BYTE>(text[0] - '0');
  return std::nullopt;
}

std::optional<BYTE> StopBits(const std::string& text) {
  if (text == "1") return ONESTOPBIT;
  if (text == "1.5") return ONE5STOPBITS;
  if (text == "2") return TWOSTOPBITS;
  return std::nullopt;
}

std::optional<bool> OnOff(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

// "baud=9600 parity=n ...", keys and values in any case.
bool ApplyModeForm(const std::string& text, DCB& dcb) {
  std::istringstream words(Lower(text));
  std::string word;
  bool stop_given = false;
  while (words >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    if (key == "baud") {
      const auto baud = Baud(value);
      if (!baud) return false;
      dcb.BaudRate = *baud;
    } else if (key == "parity") {
      const auto parity = Parity(value);
      if (!parity) return false;
      dcb.Parity = *parity;
    } else if (key == "data") {
      const auto bits = DataBits(value);
      if (!bits) return false;
      dcb.ByteSize = *bits;
    } else if (key == "stop") {
      const auto bits = StopBits(value);
      if (!bits) return false;
      dcb.StopBits = *bits;
      stop_given = true;
    } else if (key == "xon" || key == "odsr" || key == "octs" || key == "idsr" || key == "to") {
      const auto on = OnOff(value);
      if (!on) return false;
      if (key == "xon") dcb.fOutX = dcb.fInX = *on;
      if (key == "odsr") dcb.fOutxDsrFlow = *on;
      if (key == "octs") dcb.fOutxCtsFlow = *on;
      if (key == "idsr") dcb.fDsrSensitivity = *on;
      // "to" is a time-out setting, not part of the DCB.
    } else if (key == "dtr") {
      if (value == "on") dcb.fDtrControl = DTR_CONTROL_ENABLE;
      else if (value == "off") dcb.fDtrControl = DTR_CONTROL_DISABLE;
      else if (value == "hs") dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
      else return false;
    } else if (key == "rts") {
      if (value == "on") dcb.fRtsControl = RTS_CONTROL_ENABLE;
      else if (value == "off") dcb.fRtsControl = RTS_CONTROL_DISABLE;
      else if (value == "hs") dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
      else if (value == "tg") dcb.fRtsControl = RTS_CONTROL_TOGGLE;
      else return false;
    } else {
      return false;
    }
  }
  // As MODE does: 110 baud goes with two stop bits unless told otherwise.
  if (dcb.BaudRate == 110 && !stop_given) dcb.StopBits = TWOSTOPBITS;
  return true;
}

// "9600,n,8,1" with an optional fifth field: x (XON/XOFF) or p (hardware).
bool ApplyCommaForm(const std::string& text, DCB& dcb) {
  std::vector<std::string> fields;
  std::istringstream parts(Lower(text));
  std::string field;
  while (std::getline(parts, field, ',')) fields.push_back(Trim(field));
  if (!text.empty() && text.back() == ',') return false;
  if (fields.size() < 4 || fields.size() > 5) return false;

  const auto baud = Baud(fields[0]);
  const auto parity = Parity(fields[1]);
  const auto data = DataBits(fields[2]);
  const auto stop = StopBits(fields[3]);
  if (!baud || !parity || !data || !stop) return false;
  dcb.BaudRate = *baud;
  dcb.Parity = *parity;
  dcb.ByteSize = *data;
  dcb.StopBits = *stop;
  if (fields.size() == 5) {
    if (fields[4] == "x") {
      dcb.fOutX = dcb.fInX = 1;
    } else if (fields[4] == "p") {
      dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = 1;
      dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
      dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    } else {
      return false;
    }
  }
  return true;
}

// Strips a leading "COMn" with its optional ':'; false when the text
// starts with something that looks like a port name and is none.
bool StripPortName(std::string& text) {
  if (Lower(text.substr(0, 3)) != "com") return true;
  size_t end = 3;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (!win32::PortNumber(text.substr(0, end).c_str())) return false;
  if (end < text.size() && text[end] == ':') ++end;
  if (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end - 1] != ':') return false;
  text = Trim(text.substr(end));
  return true;
}

}  // namespace

BOOL WINAPI BuildCommDCBA(LPCSTR lpDef, LPDCB lpDCB) {
  if (lpDef == nullptr || lpDCB == nullptr) return win32::FailWithErrno(EINVAL);
  std::string text = Trim(lpDef);
  DCB built = *lpDCB;
  SetDefaults(built);
  bool understood = !text.empty() && StripPortName(text);
  if (understood && !text.empty()) {
    understood = text.find('=') != std::string::npos ? ApplyModeForm(text, built) : ApplyCommaForm(text, built);
  }
  if (!understood) return win32::FailWithErrno(EINVAL);
  *lpDCB = built;
  return TRUE;
}
