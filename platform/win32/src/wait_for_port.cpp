#include "wait_for_port.h"

#include <poll.h>

#include <cerrno>

namespace win32 {
namespace {

struct WaitResult {
  enum State { ready, timed_out, failed } state;
  short revents;  // ready: what poll reported, hang-up and error included
  int error;      // failed: errno of poll
};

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

// The errno for what poll reported beside readiness: EIO for a hang-up,
// ECOMM for an error, EBADF for a closed descriptor, 0 for none.
int HangUpOrError(short revents) {
  if (revents & POLLNVAL) return EBADF;
  if (revents & POLLHUP) return EIO;
  if (revents & POLLERR) return ECOMM;
  return 0;
}

}  // namespace

bool WaitToRetry(int fd, short events, const Deadline& deadline, int& trouble, int& error) {
  // Nothing moved although poll woke us for a hang-up or an error: that is
  // the answer, and asking again would spin.
  if (trouble != 0) {
    error = trouble;
    return false;
  }
  if (deadline.Passed()) return false;
  const WaitResult wait = WaitForPort(fd, events, deadline);
  if (wait.state == WaitResult::timed_out) return false;
  if (wait.state == WaitResult::failed) {
    error = wait.error;
    return false;
  }
  trouble = HangUpOrError(wait.revents);
  return true;
}

}  // namespace win32
