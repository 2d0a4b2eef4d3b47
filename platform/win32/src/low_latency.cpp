#include "low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace win32 {
namespace {

// The flags are read and written back whole: serial-core lets an ordinary
// user change ASYNC_USR_MASK only when every other member is as it was.
bool SetLowLatency(int fd, bool on) {
  serial_struct info{};
  if (ioctl(fd, TIOCGSERIAL, &info) != 0) return false;
  const bool was_on = (info.flags & ASYNC_LOW_LATENCY) != 0;
  if (was_on == on) return false;
  info.flags = on ? (info.flags | ASYNC_LOW_LATENCY) : (info.flags & ~ASYNC_LOW_LATENCY);
  return ioctl(fd, TIOCSSERIAL, &info) == 0;
}

}  // namespace

bool AskLowLatency(int fd) { return SetLowLatency(fd, true); }

void GiveBackLowLatency(int fd) { SetLowLatency(fd, false); }

}  // namespace win32
