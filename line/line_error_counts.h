// The line errors that the port counts during a reception: a reception
// starts the count before its read and takes it after. What they mean is
// said in exchange/line_errors.h. No Qt here.
#pragma once

#include "win32/win32.h"

// Forgets what the port has counted so far, so that LineErrorsSince counts
// from here; nothing on no port.
void StartCountingLineErrors(HANDLE port);

// The line errors counted since StartCountingLineErrors; none (counted
// false) on no port, a device gone, or a driver that keeps no counts.
win32::LineErrorCounts LineErrorsSince(HANDLE port);
