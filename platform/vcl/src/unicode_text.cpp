/*
 * Appends code points to code page 1252 text, and reports what cannot be carried as an
 * EEncodingError with a message, the position and the character in UTF-8.
 */
#include "unicode_text.h"

#include <cstdio>

#include "cp1252.h"
#include "vcl/vcl.h"

namespace vcl {

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes, the lead one taking the top four bits: U+20AC becomes E2 82 AC.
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

void AppendCp1252(std::string& bytes, char32_t code_point, int position) {
  const int byte = UnicodeToCp1252(code_point);
  // Zero is a byte like the others; only a negative result means that there is none.
  if (byte >= 0) {
    bytes += static_cast<char>(byte);
    return;
  }
  char message[96];
  std::snprintf(message, sizeof message, "Character %d (U+%04X) has no code page 1252 byte", position,
                static_cast<unsigned>(code_point));
  throw EEncodingError(AnsiString(message), position, EncodeUtf8(code_point));
}

void ThrowMalformed(const char* what, int position) {
  char message[96];
  std::snprintf(message, sizeof message, "%s at character %d", what, position);
  // A malformed sequence has no character to show, so U+FFFD, the replacement character, goes in
  // its place.
  throw EEncodingError(AnsiString(message), position, EncodeUtf8(0xFFFD));
}

}  // namespace vcl
