#include "vcl/ansi_string.h"

#include <cstring>

#include "cp1252.h"
#include "unicode_text.h"

AnsiString::AnsiString(const char* bytes) : bytes_(bytes != nullptr ? bytes : "") {}

AnsiString::AnsiString(const char* bytes, std::size_t length) : bytes_(bytes, length) {}

AnsiString::AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}

namespace {

// Decodes one well-formed UTF-8 sequence at `i`, advancing it; false for an
// overlong form, a surrogate, a value past U+10FFFF or a cut sequence.
bool DecodeUtf8(const std::string& s, std::size_t& i, char32_t& out) {
  const auto lead = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t value;
  char32_t least;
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
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  out = value;
  i += extra + 1;
  return true;
}

}  // namespace

AnsiString AnsiString::FromUtf8(const std::string& utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  int position = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    ++position;
    char32_t code_point;
    if (!DecodeUtf8(utf8, i, code_point)) vcl::ThrowMalformed("Text is not UTF-8", position);
    vcl::AppendCp1252(bytes, code_point, position);
  }
  return AnsiString(std::move(bytes));
}

std::string AnsiString::ToUtf8() const {
  std::string out;
  out.reserve(bytes_.size());
  for (char byte : bytes_) out += vcl::EncodeUtf8(vcl::Cp1252ToUnicode(static_cast<unsigned char>(byte)));
  return out;
}
