#include "line_counters.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace win32 {

LineCounters ReadLineCounters(int fd) {
  serial_icounter_struct icount{};
  LineCounters out;
  if (ioctl(fd, TIOCGICOUNT, &icount) != 0) return out;
  out.counted = true;
  out.frame = static_cast<std::uint32_t>(icount.frame);
  out.parity = static_cast<std::uint32_t>(icount.parity);
  out.overrun = static_cast<std::uint32_t>(icount.overrun);
  out.buf_overrun = static_cast<std::uint32_t>(icount.buf_overrun);
  out.brk = static_cast<std::uint32_t>(icount.brk);
  return out;
}

void LineErrorsBetween(const LineCounters& before, const LineCounters& after, DWORD* errors, LineErrorCounts* counts) {
  LineErrorCounts found;
  // A driver that answered once and not the next time (or the other way)
  // gives nothing to compare.
  found.counted = before.counted && after.counted;
  if (found.counted) {
    // Unsigned differences: a counter that wrapped past 2^32 still counts right.
    found.frame = after.frame - before.frame;
    found.parity = after.parity - before.parity;
    found.overrun = after.overrun - before.overrun;
    found.rx_over = after.buf_overrun - before.buf_overrun;
    found.breaks = after.brk - before.brk;
  }
  DWORD flags = 0;
  if (found.frame != 0) flags |= CE_FRAME;
  if (found.parity != 0) flags |= CE_RXPARITY;
  if (found.overrun != 0) flags |= CE_OVERRUN;
  if (found.rx_over != 0) flags |= CE_RXOVER;
  if (found.breaks != 0) flags |= CE_BREAK;
  if (errors != nullptr) *errors = flags;
  if (counts != nullptr) *counts = found;
}

}  // namespace win32
