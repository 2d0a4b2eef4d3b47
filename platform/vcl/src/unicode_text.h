// Unicode text turned into code page 1252 bytes, one code point at a time,
// with the refusal that names the first character that does not fit.
#pragma once

#include <string>

class AnsiString;

namespace vcl {

std::string EncodeUtf8(char32_t code_point);

// Appends the byte for the code point at 1-based character position
// `position`, or throws EEncodingError naming it.
void AppendCp1252(std::string& bytes, char32_t code_point, int position);

// Throws EEncodingError for text that is not well-formed Unicode (invalid
// UTF-8, a lone surrogate) at 1-based character position `position`.
[[noreturn]] void ThrowMalformed(const char* what, int position);

}  // namespace vcl
