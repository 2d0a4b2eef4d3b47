// Our runs' turn on the port map and the files beside it. The lock is a
// file of the owner's folder, made 0700: no other account can open it, so
// none can hold our runs back. A process takes it once; the calls made
// while it holds it (MapPort inside a whole resolution) go on at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"
#include "last_error.h"
#include "port_map.h"
#include "private_folder.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

int held_fd = -1;
int depth = 0;

// A run killed half-way leaves its temporary links; while we hold the turn
// no run of ours has one, so whatever link has such a name is a leftover.
// Anything else of that name is someone else's and stays.
void ClearLeftoverLinks(const std::string& folder) {
  for (const std::string& name : FolderNames(folder)) {
    if (!IsTemporaryName(name)) continue;
    const std::string path = folder + "/" + name;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && status.st_uid == geteuid())
      unlink(path.c_str());
  }
}

}  // namespace

std::string PortMapTurnFile() {
  const std::string folder = PortMapFolder();
  const std::string home = folder.empty() ? std::string() : ParentOf(folder);
  return home.empty() ? home : home + "/ports.lock";
}

PortMapTurn::PortMapTurn(const std::function<void()>& while_waiting) {
  if (depth > 0) {
    ++depth;
    held_ = true;
    return;
  }
  const std::string file = PortMapTurnFile();
  if (file.empty()) {
    error_ = ERROR_FILE_NOT_FOUND;
    return;
  }
  if (const int error = MakePrivateFolders(ParentOf(file)); error != 0) {
    error_ = ErrorCodeForErrno(error);
    return;
  }
  TightenPrivate(PortMapFolder());
  set_aside_ = SetAsideOthers(ParentOf(file));
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = ErrorCodeForErrno(errno);
    return;
  }
  // Another account's lock, which could not be set aside, is not waited on.
  struct stat status {};
  if (fstat(fd, &status) != 0 || ForeignEntry(file, status) || !S_ISREG(status.st_mode)) {
    error_ = ERROR_ACCESS_DENIED;
    close(fd);
    return;
  }
  TightenPrivate(fd);
  const timespec pause{0, 10 * 1000 * 1000};
  // Bounded: one of ours stopped in a terminal makes the others give up
  // rather than hang.
  for (int tries = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || tries == 500) {
      error_ = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorCodeForErrno(errno);
      close(fd);
      return;
    }
    if (while_waiting) while_waiting();
    nanosleep(&pause, nullptr);
  }
  held_fd = fd;
  depth = 1;
  held_ = true;
  ClearLeftoverLinks(PortMapFolder());
}

PortMapTurn::~PortMapTurn() {
  if (!held_ || --depth > 0) return;
  close(held_fd);
  held_fd = -1;
}

}  // namespace win32
