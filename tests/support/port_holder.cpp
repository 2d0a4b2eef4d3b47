/*
 * Makes the calling process stand in for another program that has the port: it drops the inherited
 * slave, takes the new name, then either writes a lock file or opens the device, locks it as asked
 * and leaves it open.
 */
#include "tests/support/port_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

std::string LockFilePath(const std::string& device) {
  // Drops "/dev/": "/dev/pts/7" becomes "pts_7", and the file LCK..pts_7.
  std::string name = device.substr(5);
  for (char& c : name)
    if (c == '/') c = '_';
  return "/run/lock/LCK.." + name;
}

void HoldAs(const char* program, HoldBy way, const PtyPort& port) {
  close(port.SlaveFd());
  prctl(PR_SET_NAME, program);
  if (way == HoldBy::kLockFile) {
    FILE* file = std::fopen(LockFilePath(port.Device()).c_str(), "w");
    if (file == nullptr) _exit(1);
    std::fprintf(file, "%10d\n", static_cast<int>(getpid()));
    std::fclose(file);
    return;
  }
  const int fd = open(port.Device().c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) _exit(1);
  if (way == HoldBy::kFlock && flock(fd, LOCK_EX) != 0) _exit(1);
  if (way == HoldBy::kExclusive && ioctl(fd, TIOCEXCL) != 0) _exit(1);
  if (way == HoldBy::kPosixLock) {
    struct flock lock {};
    // The zeroed start and length make the lock cover the whole file.
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
  }
}
