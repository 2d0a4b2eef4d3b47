// Why the last call of this thread failed: the code GetLastError gives and
// the errno behind it, which FormatMessageA turns into the system's text.
#pragma once

#include "win32/win32.h"

namespace win32 {

// The one place where an errno becomes an error code.
DWORD ErrorCodeForErrno(int errno_value);

// Records errno_value as the reason of the failing call; returns FALSE so a
// call can end with `return FailWithErrno(e);`.
BOOL FailWithErrno(int errno_value);

// The errno kept with the last failure of this thread, 0 when none.
int LastErrno();

}  // namespace win32
