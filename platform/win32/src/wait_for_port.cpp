#include "wait_for_port.h"

#include <poll.h>

#include <cerrno>

namespace win32 {

WaitResult WaitForPort(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int count = poll(&entry, 1, deadline.PollTimeout());
    if (count > 0) return WaitResult{WaitResult::ready, entry.revents, 0};
    if (count == 0) {
      if (deadline.Passed()) return WaitResult{WaitResult::timed_out, 0, 0};
      continue;
    }
    // EINTR: wait again for what is left of the time.
    if (errno != EINTR) return WaitResult{WaitResult::failed, 0, errno};
  }
}

int HangUpOrError(short revents) {
  if (revents & POLLNVAL) return EBADF;
  if (revents & POLLHUP) return EIO;
  if (revents & POLLERR) return ECOMM;
  return 0;
}

}  // namespace win32
