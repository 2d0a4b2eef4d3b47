// The driver's running counts of line errors (TIOCGICOUNT) and how two
// readings become ClearCommError's flags and counts.
#pragma once

#include <cstdint>

#include "win32/win32.h"

namespace win32 {

// The error counters of a serial_icounter_struct, as the driver keeps
// them from the port's start; they only grow (and wrap).
struct LineCounters {
  bool counted = false;  // the driver answers TIOCGICOUNT
  std::uint32_t frame = 0, parity = 0, overrun = 0, buf_overrun = 0, brk = 0;
};

// The driver's counters now; counted false where it keeps none (a
// pseudo-terminal) or the call fails.
LineCounters ReadLineCounters(int fd);

// What was counted from before to after, as CE_* flags in *errors and as
// counts; a driver that counts nothing gives no flag and counts.counted false.
void LineErrorsBetween(const LineCounters& before, const LineCounters& after, DWORD* errors, LineErrorCounts* counts);

}  // namespace win32
