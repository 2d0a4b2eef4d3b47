// Code page 1252 and Unicode, both ways, strict and lossy: every crossing of
// the library between AnsiString and UTF-8 or Qt's UTF-16 is here.
#include "cp1252.h"

#include "vcl/ansi_string.h"
#include "vcl/encoding_error.h"
#include "utf8/utf8.h"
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

// The refusal that names the first character that does not fit.
[[noreturn]] void ThrowUnencodable(char32_t code_point, int position) {
  throw EEncodingError(
      "Character " + IntToStr(position) + " (U+" + IntToHex(code_point, 4) + ") has no code page 1252 byte", position,
      utf8::Encode(code_point));
}

// Text that is not well-formed Unicode (invalid UTF-8, a lone surrogate).
[[noreturn]] void ThrowMalformed(const char* what, int position) {
  throw EEncodingError(AnsiString(what) + " at character " + IntToStr(position), position, utf8::Encode(0xFFFD));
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

AnsiString AnsiString::FromUtf8(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  int position = 0;
  for (std::size_t i = 0; i < text.size();) {
    ++position;
    char32_t code_point;
    if (!utf8::Decode(text, i, code_point)) vcl::ThrowMalformed("Text is not UTF-8", position);
    vcl::AppendStrict(bytes, code_point, position);
  }
  return AnsiString(std::move(bytes));
}

AnsiString AnsiString::FromUtf8Lossy(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point;
    if (!utf8::Decode(text, i, code_point)) {
      // One '?' for a broken sequence: its lead and what continues it, or
      // one stray byte.
      const bool lead = static_cast<unsigned char>(text[i]) >= 0xC0;
      ++i;
      while (lead && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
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
  for (char byte : bytes_) out += utf8::Encode(vcl::Cp1252ToUnicode(static_cast<unsigned char>(byte)));
  return out;
}

char32_t EEncodingError::CodePoint() const {
  std::size_t i = 0;
  char32_t code_point = 0xFFFD;
  if (Character.empty() || !utf8::Decode(Character, i, code_point)) return 0xFFFD;
  return code_point;
}
