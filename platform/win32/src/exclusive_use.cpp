#include "exclusive_use.h"

#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

#include "uucp_lock.h"

namespace win32 {

int TakeExclusiveUse(int fd, const std::string& device, std::string& lock_file) {
  lock_file.clear();
  // Root's open goes through another's TIOCEXCL, so it is asked for.
  int exclusive = 0;
  if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) return EBUSY;

  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno;  // EWOULDBLOCK: someone holds it

  const int lock_error = TakeLockFile(device, lock_file);
  if (lock_error != 0) {
    flock(fd, LOCK_UN);
    return lock_error;
  }

  if (ioctl(fd, TIOCEXCL) != 0) {
    const int error = errno;
    GiveBackLockFile(lock_file);
    lock_file.clear();
    flock(fd, LOCK_UN);
    return error;
  }
  return 0;
}

void GiveBackExclusiveUse(int fd, const std::string& lock_file) {
  // TIOCEXCL stays on the terminal while any descriptor is open on it.
  ioctl(fd, TIOCNXCL);
  GiveBackLockFile(lock_file);
  flock(fd, LOCK_UN);
}

}  // namespace win32
