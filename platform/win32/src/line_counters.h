// The driver's running counts of line errors (TIOCGICOUNT) and how two
// readings become ClearCommError's flags and counts.
#pragma once

#include "win32/win32.h"

namespace win32 {

// The driver's counters, of the kinds ClearCommError counts, from the
// port's start: they only grow (and wrap). counted is false where the
// driver keeps none (a pseudo-terminal) or the call fails.
using LineCounters = LineErrorCounts;

// The driver's counters now.
LineCounters ReadLineCounters(int fd);

// What was counted from before to after, as CE_* flags in *errors and as
// counts; a driver that counts nothing gives no flag and counts.counted false.
void LineErrorsBetween(const LineCounters& before, const LineCounters& after, DWORD* errors, LineErrorCounts* counts);

}  // namespace win32
