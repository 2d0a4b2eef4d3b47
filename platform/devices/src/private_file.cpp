// The records beside the port map: written whole under a fresh name, then
// renamed over the old, so a reader sees the old records or the new.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files.h"
#include "last_error.h"
#include "private_folder.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

// Sixteen hex digits and the NUL fill hex exactly. If getrandom fails, the process id is spread
// over the 64 bits instead; O_EXCL in the caller catches a name already taken.
std::string FreshName(const std::string& path) {
  unsigned long long random = 0;
  if (getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    random = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", random);
  return path + ".new-" + hex;
}

// What a run killed while writing left; under the turn nobody of ours is
// writing one now.
void ClearLeftovers(const std::string& path) {
  const std::string folder = ParentOf(path);
  // For /a/b/map the folder is /a/b, so substr(5) gives map and the prefix is "map.new-".
  const std::string prefix = path.substr(folder.size() + 1) + ".new-";
  for (const std::string& name : FolderNames(folder)) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string leftover = folder + "/" + name;
    struct stat status {};
    // lstat does not follow links, so only regular files of this account's own are removed.
    if (lstat(leftover.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
      unlink(leftover.c_str());
  }
}

// Continues after short writes and interruptions. The fsync comes before the caller's rename, so
// the final name is not given to data still unwritten.
BOOL WriteAll(int fd, const std::string& content) {
  for (size_t done = 0; done < content.size();) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return FALSE;
    done += static_cast<size_t>(wrote);
  }
  return fsync(fd) == 0;
}

}  // namespace

// Empty content means no records: the file is deleted, and one already absent counts as success.
BOOL WritePrivateFile(const std::string& path, const std::string& content) {
  if (path.empty() || ParentOf(path).empty()) return FailWithErrno(ENOENT);
  if (const int error = MakePrivateFolders(ParentOf(path)); error != 0) return FailWithErrno(error);
  ClearLeftovers(path);
  if (content.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT ? TRUE : FailWithErrno(errno);
  const std::string fresh = FreshName(path);
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return FailWithErrno(errno);
  if (!WriteAll(fd, content)) {
    // errno is saved before close and unlink can change it; a write that returned 0 may have set
    // none, hence EIO.
    const int error = errno == 0 ? EIO : errno;
    close(fd);
    unlink(fresh.c_str());
    return FailWithErrno(error);
  }
  // A failed close skips the rename, so the old records stay in place.
  if (close(fd) != 0 || rename(fresh.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(fresh.c_str());
    return FailWithErrno(error);
  }
  return TRUE;
}

// content is cleared first, so a failed open leaves it empty. A link as the last path component is
// refused by O_NOFOLLOW.
BOOL ReadPrivateFile(const std::string& path, std::string& content) {
  content.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FailWithErrno(errno);
  TightenPrivate(fd);
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return FailWithErrno(error);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return TRUE;
}

}  // namespace win32
