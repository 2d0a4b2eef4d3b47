// WriteFile on a port: every byte handed to the kernel, waiting in poll(2)
// while the output is full or held back by flow control, up to the total
// time-out.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "timeout_rules.h"
#include "last_error.h"
#include "serial_port.h"
#include "wait_for_port.h"

namespace {

// A UART driver takes a frame into its own buffer even while the peer
// holds the line with XOFF, so handing the bytes over proves nothing. Under
// a total time-out the write also waits, until the same deadline, for the
// device to send them; what is still queued then is discarded and not
// counted, so the count says what left. A device without an output queue
// (a pseudo-terminal) has nothing to wait for; one that goes away meanwhile
// fails the write (error).
DWORD WaitUntilSent(int fd, DWORD handed, const win32::Deadline& deadline, int& error) {
  for (;;) {
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) {
      if (errno != ENOTTY && errno != EINVAL) error = errno;
      return handed;
    }
    if (queued <= 0) return handed;
    if (deadline.Passed()) {
      tcflush(fd, TCOFLUSH);
      return handed - std::min(handed, static_cast<DWORD>(queued));
    }
    // The queue drains at the line's pace: a few milliseconds a byte.
    const int wait_ms = std::max(1, std::min(10, deadline.PollTimeout()));
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  }
}

}  // namespace

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      OVERLAPPED* lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  win32::SerialPort* port = win32::PortFromHandle(hFile);
  if (port == nullptr) return FALSE;
  if (lpOverlapped != nullptr || (lpBuffer == nullptr && nNumberOfBytesToWrite > 0))
    return win32::FailWithErrno(EINVAL);

  const auto* bytes = static_cast<const unsigned char*>(lpBuffer);
  const win32::Deadline deadline = win32::WriteDeadlineFor(port->timeouts, nNumberOfBytesToWrite);
  DWORD count = 0;
  int trouble = 0;
  int error = 0;

  while (count < nNumberOfBytesToWrite) {
    const ssize_t put = write(port->fd, bytes + count, nNumberOfBytesToWrite - count);
    if (put > 0) {
      count += static_cast<DWORD>(put);
      trouble = 0;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN) {
      error = errno;
      break;
    }
    if (!win32::WaitToRetry(port->fd, POLLOUT, deadline, trouble, error)) break;
  }

  if (error == 0 && count > 0 && deadline.Limited()) count = WaitUntilSent(port->fd, count, deadline, error);
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = count;
  return error == 0 ? TRUE : win32::FailWithErrno(error);
}
