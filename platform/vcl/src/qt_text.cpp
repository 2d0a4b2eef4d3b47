/*
 * Converts between AnsiString bytes and Qt's UTF-16, where a character without a byte throws
 * rather than being replaced.
 */
#include "qt_text.h"

#include "cp1252.h"
#include "unicode_text.h"

namespace vcl {

QString ToQString(const AnsiString& text) {
  QString out;
  out.reserve(text.Length());
  // Through unsigned char first: where char is signed, bytes from 0x80 up would turn negative.
  for (char byte : text.Bytes()) out += QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(byte))));
  return out;
}

AnsiString FromQString(const QString& text) {
  std::string bytes;
  bytes.reserve(text.size());
  int position = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Counts characters, not UTF-16 units: in a surrogate pair followed by x, x is character 2
    // although its index is 2 from zero.
    ++position;
    const QChar unit = text.at(i);
    char32_t code_point = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      code_point = QChar::surrogateToUcs4(unit, text.at(i + 1));
      ++i;
    } else if (unit.isSurrogate()) {
      ThrowMalformed("Text holds a lone surrogate", position);
    }
    AppendCp1252(bytes, code_point, position);
  }
  return AnsiString(std::move(bytes));
}

}  // namespace vcl
