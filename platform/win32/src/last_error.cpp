#include "last_error.h"

#include <cerrno>

namespace win32 {
namespace {

struct LastFailure {
  DWORD code = ERROR_SUCCESS;
  int errno_value = 0;
};

thread_local LastFailure last_failure;

}  // namespace

DWORD ErrorCodeForErrno(int errno_value) {
  switch (errno_value) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ENAMETOOLONG:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK:  // flock(LOCK_NB) on a port someone holds
      return ERROR_SHARING_VIOLATION;
    case ENOTTY:
    case EISDIR:
      return ERROR_NOT_SUPPORTED;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ERANGE:
      return ERROR_INSUFFICIENT_BUFFER;
    case EIO:  // a pseudo-terminal whose master closed, a USB adapter pulled out
    case EPIPE:
    case ESHUTDOWN:
      return ERROR_BAD_UNIT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL FailWithErrno(int errno_value) {
  last_failure = LastFailure{ErrorCodeForErrno(errno_value), errno_value};
  return FALSE;
}

int LastErrno() { return last_failure.errno_value; }

}  // namespace win32

DWORD WINAPI GetLastError() { return win32::last_failure.code; }
