// WriteFile on a port: every byte handed to the kernel, waiting in poll(2)
// while the output is full or held back by flow control, up to the total
// time-out.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/comm_timeouts.h"
#include "platform/win32/last_error.h"
#include "platform/win32/serial_port.h"
#include "platform/win32/wait_for_port.h"

// Once the loop ends, only a set error gives FALSE. A deadline that passes leaves error at 0, so
// the call returns TRUE with a count that may fall short of the request. When an error ends the
// loop, the bytes already taken are still reported. A request for 0 bytes skips the loop and
// succeeds with a count of 0.
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, OVERLAPPED* lpOverlapped) {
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
    // A partial write is carried on from where it stopped: of 100 bytes asked with 60 taken, the
    // next call starts at bytes + 60 and offers 40.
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
    // The wait before this write reported trouble and the write moved nothing, so that report
    // becomes the result; polling again would return at once and spin.
    if (trouble != 0) {
      error = trouble;
      break;
    }
    if (deadline.Passed()) break;
    const win32::WaitResult wait = win32::WaitForPort(port->fd, POLLOUT, deadline);
    if (wait.state == win32::WaitResult::timed_out) break;
    if (wait.state == win32::WaitResult::failed) {
      error = wait.error;
      break;
    }
    trouble = win32::TroubleIn(wait.revents);
  }

  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = count;
  return error == 0 ? TRUE : win32::FailWithErrno(error);
}
