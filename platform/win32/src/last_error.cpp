#include "last_error.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace win32 {
namespace {

struct ErrnoRow {
  int errno_value;
  Step step;  // Step::any: wherever it comes from
  DWORD code;
};

// The one table from errno to error code; the first row that fits wins, and
// an errno it does not name is ERROR_GEN_FAILURE. On Linux EWOULDBLOCK is
// EAGAIN: only flock(LOCK_NB) says "someone holds it" with it.
constexpr ErrnoRow kErrnoTable[] = {
    {0, Step::any, ERROR_SUCCESS},
    // A /dev/ttyS node without a UART behind it fails its open with EIO.
    {EIO, Step::opening, ERROR_FILE_NOT_FOUND},
    // tcgetattr of a character device that is no terminal, on some drivers.
    {EINVAL, Step::opening, ERROR_NOT_SUPPORTED},
    {EWOULDBLOCK, Step::taking, ERROR_SHARING_VIOLATION},
    // A terminal without modem lines (a pseudo-terminal) refuses their
    // requests so: the platform's answer of a device that lacks them.
    {ENOTTY, Step::modem_lines, ERROR_INVALID_FUNCTION},
    {EINVAL, Step::modem_lines, ERROR_INVALID_FUNCTION},
    {ENOENT, Step::any, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, Step::any, ERROR_FILE_NOT_FOUND},
    {ENXIO, Step::any, ERROR_FILE_NOT_FOUND},
    {ENODEV, Step::any, ERROR_FILE_NOT_FOUND},
    {ENAMETOOLONG, Step::any, ERROR_FILE_NOT_FOUND},
    {EACCES, Step::any, ERROR_ACCESS_DENIED},
    {EPERM, Step::any, ERROR_ACCESS_DENIED},
    {EROFS, Step::any, ERROR_ACCESS_DENIED},
    {EBUSY, Step::any, ERROR_SHARING_VIOLATION},
    {ENOTTY, Step::any, ERROR_NOT_SUPPORTED},
    {EISDIR, Step::any, ERROR_NOT_SUPPORTED},
    {ELOOP, Step::any, ERROR_CANT_RESOLVE_FILENAME},
    {EEXIST, Step::any, ERROR_FILE_EXISTS},
    {EBADF, Step::any, ERROR_INVALID_HANDLE},
    {EINVAL, Step::any, ERROR_INVALID_PARAMETER},
    {ERANGE, Step::any, ERROR_INSUFFICIENT_BUFFER},
    // A pseudo-terminal whose master closed, a USB adapter pulled out.
    {EIO, Step::any, ERROR_BAD_UNIT},
    {EPIPE, Step::any, ERROR_BAD_UNIT},
    {ESHUTDOWN, Step::any, ERROR_BAD_UNIT},
};

thread_local DWORD last_code = ERROR_SUCCESS;
// The system's text of a code is the same on every thread: a call made on
// a thread of its own is told on the GUI thread.
std::mutex errno_behind_lock;
std::map<DWORD, int> errno_behind;

}  // namespace

DWORD ErrorCodeForErrno(int errno_value, Step step) {
  for (const ErrnoRow& row : kErrnoTable)
    if (row.errno_value == errno_value && (row.step == Step::any || row.step == step)) return row.code;
  return ERROR_GEN_FAILURE;
}

BOOL FailWithErrno(int errno_value, Step step) {
  last_code = ErrorCodeForErrno(errno_value, step);
  const std::lock_guard<std::mutex> locked(errno_behind_lock);
  errno_behind[last_code] = errno_value;
  return FALSE;
}

BOOL FailWithCode(DWORD code) {
  last_code = code;
  const std::lock_guard<std::mutex> locked(errno_behind_lock);
  errno_behind[code] = 0;
  return FALSE;
}

int ErrnoBehind(DWORD code) {
  const std::lock_guard<std::mutex> locked(errno_behind_lock);
  const auto found = errno_behind.find(code);
  return found != errno_behind.end() ? found->second : 0;
}

}  // namespace win32

DWORD WINAPI GetLastError() { return win32::last_code; }
