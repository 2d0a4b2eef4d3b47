#include "private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

namespace win32 {
namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;

int MakeFolders(const std::string& folder) {
  if (folder.empty()) return 0;
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (const int error = MakeFolders(ParentOf(folder)); error != 0) return error;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

int MakePrivateFolders(const std::string& folder) {
  const int error = MakeFolders(folder);
  if (error == 0) TightenPrivate(folder);
  return error;
}

void TightenPrivate(const std::string& path) {
  struct stat status {};
  if (path.empty() || lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode)) return;
  if (status.st_uid == geteuid() && (status.st_mode & kOthers) != 0)
    chmod(path.c_str(), status.st_mode & ~kOthers & 07777);
}

void TightenPrivate(int fd) {
  struct stat status {};
  if (fstat(fd, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & kOthers) != 0)
    fchmod(fd, status.st_mode & ~kOthers & 07777);
}

}  // namespace win32
