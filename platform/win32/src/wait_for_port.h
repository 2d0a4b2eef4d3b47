// Waiting on a port's descriptor with poll(2) until it is ready or a
// deadline passes; signals do not cut the wait short.
#pragma once

#include "deadline.h"

namespace win32 {

// For a read or a write that would block: waits until the port is ready for
// `events` again. False ends the call: the deadline passed (error stays 0),
// poll failed, or the wait before this one reported a hang-up or an error
// and the retry it allowed moved nothing (error is set). `trouble` carries
// that report from one wait to the next; the caller clears it when bytes
// move.
bool WaitToRetry(int fd, short events, const Deadline& deadline, int& trouble, int& error);

}  // namespace win32
