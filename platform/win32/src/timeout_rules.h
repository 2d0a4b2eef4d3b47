// What COMMTIMEOUTS mean for one ReadFile or WriteFile.
#pragma once

#include "deadline.h"
#include "win32/win32.h"

namespace win32 {

struct ReadLimits {
  Deadline total;                // the read ends here with what came
  DWORD interval = 0;            // ms allowed between two bytes once one came, 0: no limit
  bool return_with_any = false;  // ends as soon as some bytes are in
};

// Counted from now, for a read of `bytes` bytes.
ReadLimits ReadLimitsFor(const COMMTIMEOUTS& timeouts, DWORD bytes);

// WriteFile: multiplier x bytes + constant from now, none for 0 and 0.
Deadline WriteDeadlineFor(const COMMTIMEOUTS& timeouts, DWORD bytes);

}  // namespace win32
