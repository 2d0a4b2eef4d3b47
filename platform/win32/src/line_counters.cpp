#include "line_counters.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <iterator>

namespace win32 {
namespace {

// The kernel's counter behind each count.
struct KernelCounter {
  DWORD LineErrorCounts::*count;
  int serial_icounter_struct::*counter;
};
constexpr KernelCounter kKernelCounters[] = {
    {&LineErrorCounts::frame, &serial_icounter_struct::frame},
    {&LineErrorCounts::parity, &serial_icounter_struct::parity},
    {&LineErrorCounts::overrun, &serial_icounter_struct::overrun},
    {&LineErrorCounts::rx_over, &serial_icounter_struct::buf_overrun},
    {&LineErrorCounts::breaks, &serial_icounter_struct::brk},
};
static_assert(std::size(kKernelCounters) == std::size(kLineErrorKinds), "a kernel counter for each kind");

}  // namespace

LineCounters ReadLineCounters(int fd) {
  serial_icounter_struct icount{};
  LineCounters out;
  if (ioctl(fd, TIOCGICOUNT, &icount) != 0) return out;
  out.counted = true;
  for (const KernelCounter& k : kKernelCounters) out.*k.count = static_cast<DWORD>(icount.*k.counter);
  return out;
}

void LineErrorsBetween(const LineCounters& before, const LineCounters& after, DWORD* errors, LineErrorCounts* counts) {
  LineErrorCounts found;
  // A driver that answered once and not the next time (or the other way)
  // gives nothing to compare.
  found.counted = before.counted && after.counted;
  DWORD flags = 0;
  if (found.counted) {
    for (const LineErrorKind& kind : kLineErrorKinds) {
      // Unsigned differences: a counter that wrapped past 2^32 still counts right.
      found.*kind.count = after.*kind.count - before.*kind.count;
      if (found.*kind.count != 0) flags |= kind.flag;
    }
  }
  if (errors != nullptr) *errors = flags;
  if (counts != nullptr) *counts = found;
}

}  // namespace win32
