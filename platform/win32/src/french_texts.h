// The system's words in French, as a French system gives them whatever the
// locale and whatever locale data is installed: FormatMessageA's texts when
// French is asked for. UTF-8.
#pragma once

#include "win32/win32.h"

namespace win32 {

// The text for an errno that the layer meets, or nullptr.
const char* FrenchErrnoText(int errno_value);

// The text for a code that no errno has given, or nullptr.
const char* FrenchCodeText(DWORD code);

}  // namespace win32
