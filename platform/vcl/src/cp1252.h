// Code page 1252 as a table of its 256 bytes, and the way back.
#pragma once

#include <cstdint>

namespace vcl {

// The Unicode code point that a byte stands for. The five bytes that the code
// page leaves undefined stand for the C1 controls of the same value, so that
// every byte survives a trip through Unicode.
char32_t Cp1252ToUnicode(unsigned char byte);

// The byte for a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t code_point);

}  // namespace vcl
