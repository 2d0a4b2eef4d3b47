// Why the last call of this thread failed: the code GetLastError gives and,
// for each code, the errno that last gave it, which FormatMessageA turns
// into the system's text.
#pragma once

#include "win32/win32.h"

namespace win32 {

// Where a failing errno comes from, for the few errno values that mean one
// thing there and another elsewhere.
enum class Step {
  any,
  opening,      // open(2), fstat(2) or tcgetattr(3) of the device being opened
  taking,       // taking the port for our use alone (flock, TIOCEXCL, lock file)
  modem_lines,  // reading, driving or waiting for the modem lines (TIOCM*, break)
};

// The code for errno_value met at `step`, from the one table of errno
// values; for a result that is no failure of the call (a port map entry
// that leads nowhere).
DWORD ErrorCodeForErrno(int errno_value, Step step = Step::any);

// Records errno_value, met at `step`, as the reason of the failing call,
// through the one table of errno values; returns FALSE so that a call can
// end with `return FailWithErrno(e);`.
BOOL FailWithErrno(int errno_value, Step step = Step::any);

// Records a failure that no errno stands for (FormatMessageA then gives the
// code's own text); returns FALSE.
BOOL FailWithCode(DWORD code);

// The errno behind this thread's last failure with `code`, 0 when none.
int ErrnoBehind(DWORD code);

}  // namespace win32
