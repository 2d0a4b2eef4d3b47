// AnsiString: a byte string in code page 1252. It holds what the window shows
// and what goes on the line, byte for byte; every byte value round-trips
// through the window (the five bytes that code page 1252 leaves undefined
// show as U+0081, U+008D, U+008F, U+0090 and U+009D).
//
// Every source is UTF-8, and so is every string literal: text becomes code
// page 1252 here, at the edge, and nowhere else. A literal that holds more
// than ASCII becomes an AnsiString through _ansi ("Réception"_ansi); the
// const char* constructor takes bytes as they are (those of the line).
#pragma once

#include <cstddef>
#include <string>

class AnsiString {
 public:
  AnsiString() = default;
  AnsiString(const char* bytes);  // up to the first NUL; nullptr is empty
  AnsiString(const char* bytes, std::size_t length);
  explicit AnsiString(std::string bytes);

  const char* c_str() const { return bytes_.c_str(); }
  int Length() const { return static_cast<int>(bytes_.size()); }
  bool IsEmpty() const { return bytes_.empty(); }
  const std::string& Bytes() const { return bytes_; }

  // Unicode at the edges of the library and in tests. FromUtf8 throws
  // EEncodingError for a character that code page 1252 cannot carry and for
  // input that is not UTF-8.
  static AnsiString FromUtf8(const std::string& utf8);
  // Text from outside (a path, the system's words, what()) that must show
  // whatever it holds: '?' for each character the code page cannot carry and
  // for each sequence that is not UTF-8.
  static AnsiString FromUtf8Lossy(const std::string& utf8);
  std::string ToUtf8() const;

  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.bytes_ == b.bytes_; }
  friend bool operator!=(const AnsiString& a, const AnsiString& b) { return a.bytes_ != b.bytes_; }
  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.bytes_ + b.bytes_); }
  AnsiString& operator+=(const AnsiString& more) {
    bytes_ += more.bytes_;
    return *this;
  }

 private:
  std::string bytes_;
};

// A UTF-8 literal in code page 1252 ("reçue"_ansi): FromUtf8, which throws
// EEncodingError for a character that the code page cannot carry.
AnsiString operator""_ansi(const char* utf8, std::size_t length);
