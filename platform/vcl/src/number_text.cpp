/*
 * Turns integers into decimal or upper-case hexadecimal text.
 */
#include "vcl/number_text.h"

#include <cstdio>
#include <string>

AnsiString IntToStr(long long value) { return AnsiString(std::to_string(value)); }

AnsiString IntToHex(unsigned long long value, int digits) {
  char text[32];
  // digits is a minimum width: 255 with 4 gives 00FF, 4096 with 2 gives 1000.
  std::snprintf(text, sizeof text, "%0*llX", digits, value);
  return AnsiString(text);
}
