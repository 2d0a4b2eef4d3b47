/*
 * Turns COMMTIMEOUTS into deadlines counted from the call. Reads are matched against two MAXDWORD
 * patterns first, which the plain formula would take for ordinary numbers. All other reads, and
 * writes, use multiplier times bytes plus constant.
 */
#include "timeout_rules.h"

#include <cstdint>

namespace win32 {
namespace {

Deadline TotalDeadline(DWORD multiplier, DWORD constant, DWORD bytes) {
  // Widened before multiplying, as a DWORD product could wrap. Multiplier 10, 5 bytes and constant
  // 100 give 150 ms.
  const std::uint64_t total = std::uint64_t{multiplier} * bytes + constant;
  // A zero sum means no limit, not a deadline already reached.
  return total == 0 ? Deadline::None() : Deadline::After(total);
}

}  // namespace

ReadLimits ReadLimitsFor(const COMMTIMEOUTS& t, DWORD bytes) {
  ReadLimits limits;
  if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
    // What is waiting, at once.
    limits.total = Deadline::After(0);
    limits.return_with_any = true;
    return limits;
  }
  if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD && t.ReadTotalTimeoutConstant > 0 &&
      t.ReadTotalTimeoutConstant < MAXDWORD) {
    // The first byte, waited for up to the constant.
    limits.total = Deadline::After(t.ReadTotalTimeoutConstant);
    limits.return_with_any = true;
    return limits;
  }
  limits.total = TotalDeadline(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, bytes);
  limits.interval = t.ReadIntervalTimeout;
  return limits;
}

Deadline WriteDeadlineFor(const COMMTIMEOUTS& t, DWORD bytes) {
  return TotalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, bytes);
}

}  // namespace win32
