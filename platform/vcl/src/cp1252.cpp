// Code page 1252 and Unicode, both ways, strict and lossy: every crossing of
// the library between AnsiString and UTF-8 or Qt's UTF-16 is here.
#include "cp1252.h"

#include "vcl/ansi_string.h"
#include "vcl/encoding_error.h"
#include "vcl/number_text.h"

namespace vcl {
namespace {

// 0x80 to 0x9F; everything else is Latin-1 and maps to itself. The five
// bytes that the code page leaves undefined stand for the C1 controls of the
// same value, so that every byte survives a trip through Unicode.
constexpr char32_t kCharactersOf80To9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  //
};

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCharactersOf80To9F[byte - 0x80];
  return byte;
}

// The byte for a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) return static_cast<int>(code_point);
  for (int i = 0; i < 32; ++i)
    if (kCharactersOf80To9F[i] == code_point) return 0x80 + i;
  return -1;
}

std::string EncodeUtf8(char32_t c) {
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

// The refusal that names the first character that does not fit.
[[noreturn]] void ThrowUnencodable(char32_t code_point, int position) {
  throw EEncodingError(
      "Character " + IntToStr(position) + " (U+" + IntToHex(code_point, 4) + ") has no code page 1252 byte", position,
      EncodeUtf8(code_point));
}

// Text that is not well-formed Unicode (invalid UTF-8, a lone surrogate).
[[noreturn]] void ThrowMalformed(const char* what, int position) {
  throw EEncodingError(AnsiString(what) + " at character " + IntToStr(position), position, EncodeUtf8(0xFFFD));
}

void AppendStrict(std::string& bytes, char32_t code_point, int position) {
  const int byte = UnicodeToCp1252(code_point);
  if (byte < 0) ThrowUnencodable(code_point, position);
  bytes += static_cast<char>(byte);
}

}  // namespace

QString ToQString(const AnsiString& text) {
  QString out;
  out.reserve(text.Length());
  for (char byte : text.Bytes()) out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(byte))));
  return out;
}

AnsiString FromQString(const QString& text) {
  std::string bytes;
  bytes.reserve(text.size());
  int position = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    ++position;
    const QChar unit = text.at(i);
    char32_t code_point = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code_point = QChar::surrogateToUcs4(unit, text.at(i + 1));
      ++i;
    } else if (unit.isSurrogate()) {
      ThrowMalformed("Text holds a lone surrogate", position);
    }
    AppendStrict(bytes, code_point, position);
  }
  return AnsiString(std::move(bytes));
}

}  // namespace vcl

AnsiString AnsiString::FromUtf8(const std::string& utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  int position = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    ++position;
    char32_t code_point;
    if (!vcl::DecodeUtf8(utf8, i, code_point)) vcl::ThrowMalformed("Text is not UTF-8", position);
    vcl::AppendStrict(bytes, code_point, position);
  }
  return AnsiString(std::move(bytes));
}

AnsiString AnsiString::FromUtf8Lossy(const std::string& utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code_point;
    if (!vcl::DecodeUtf8(utf8, i, code_point)) {
      // One '?' for a broken sequence: its lead and what continues it, or
      // one stray byte.
      const bool lead = static_cast<unsigned char>(utf8[i]) >= 0xC0;
      ++i;
      while (lead && i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
      bytes += '?';
      continue;
    }
    const int byte = vcl::UnicodeToCp1252(code_point);
    bytes += byte >= 0 ? static_cast<char>(byte) : '?';
  }
  return AnsiString(std::move(bytes));
}

std::string AnsiString::ToUtf8() const {
  std::string out;
  out.reserve(bytes_.size());
  for (char byte : bytes_) out += vcl::EncodeUtf8(vcl::Cp1252ToUnicode(static_cast<unsigned char>(byte)));
  return out;
}

char32_t EEncodingError::CodePoint() const {
  std::size_t i = 0;
  char32_t code_point = 0xFFFD;
  if (Character.empty() || !vcl::DecodeUtf8(Character, i, code_point)) return 0xFFFD;
  return code_point;
}
