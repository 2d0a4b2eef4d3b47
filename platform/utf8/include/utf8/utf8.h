// UTF-8, read and written by one pair of functions: the GUI library's code
// page conversions and the serial layer's outside text both take them.
// Header only, no Qt, nothing of the platform.
//
//   Summary
//   utf8::Decode  one well-formed character at a position, or false
//   utf8::Encode  the bytes of a code point
#pragma once

#include <cstddef>
#include <string>

namespace utf8 {

// Decode: the character that starts at i, i moved past it; false for a
//   byte that starts no well-formed sequence (a stray continuation, an
//   overlong form, a surrogate, a value past U+10FFFF, a sequence cut
//   short), i left where it was.
inline bool Decode(const std::string& s, std::size_t& i, char32_t& out) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t extra;
  char32_t value, least;
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, least = 0x10000;
  } else {
    return false;
  }
  if (i + extra >= s.size()) return false;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  out = value;
  i += extra + 1;
  return true;
}

// Encode: the UTF-8 bytes of c (a code point up to U+10FFFF).
inline std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace utf8
