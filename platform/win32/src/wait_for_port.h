// Waiting on a port's descriptor with poll(2) until it is ready or a
// deadline passes; signals do not cut the wait short.
#pragma once

#include "deadline.h"

namespace win32 {

struct WaitResult {
  enum State { ready, timed_out, failed } state;
  short revents;  // ready: what poll reported, hang-up and error included
  int error;      // failed: errno of poll
};

WaitResult WaitForPort(int fd, short events, const Deadline& deadline);

// The errno for what poll reported beside readiness: EIO for a hang-up,
// ECOMM for an error, EBADF for a closed descriptor, 0 for none.
int HangUpOrError(short revents);

}  // namespace win32
