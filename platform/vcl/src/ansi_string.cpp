#include "vcl/ansi_string.h"

// The conversions to and from Unicode live with the code page: cp1252.cpp.

AnsiString::AnsiString(const char* bytes) : bytes_(bytes != nullptr ? bytes : "") {}

AnsiString::AnsiString(const char* bytes, std::size_t length) : bytes_(bytes, length) {}

AnsiString::AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}

AnsiString operator""_ansi(const char* utf8, std::size_t length) {
  return AnsiString::FromUtf8(std::string(utf8, length));
}
