// Raised where text must become code page 1252 and cannot: Position is the
// 1-based index of the first character that does not fit, Character that
// character in UTF-8.
#pragma once

#include <string>
#include <utility>

#include "vcl/exception.h"

class EEncodingError : public Exception {
 public:
  EEncodingError(const AnsiString& Msg, int position, std::string character)
      : Exception(Msg), Position(position), Character(std::move(character)) {}
  int Position;
  std::string Character;
  // That character's code point (U+FFFD for text that was not Unicode).
  char32_t CodePoint() const;
};
