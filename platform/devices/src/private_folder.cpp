/*
 * Keeps folders and files closed to other accounts and moves other accounts' entries out of the
 * way. SetAsideOthers walks home and, one level down, the folders this account owns, handing
 * entries to SetAside, which creates the set-aside folder when first needed and moves them there
 * through MoveInto. Ownership is judged against the effective user id throughout.
 */
#include "private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include "files.h"

namespace win32 {
namespace {

constexpr mode_t kOthers = S_IRWXG | S_IRWXO;
constexpr const char* kSetAside = "set-aside";

// Recurses up to the nearest existing folder, then creates downwards as the calls return. EEXIST
// from mkdir is accepted because another process may have made the folder since the stat.
int MakeFolders(const std::string& folder) {
  if (folder.empty()) return 0;
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (const int error = MakeFolders(ParentOf(folder)); error != 0) return error;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// Moved under a name that nothing there has yet: its own, or with a count.
std::string MoveInto(const std::string& path, const std::string& folder, const std::string& name) {
  // Tries name, then name.2 up to name.99; RENAME_NOREPLACE makes a taken name fail with EEXIST
  // instead of being overwritten.
  for (int count = 1; count < 100; ++count) {
    const std::string to = folder + "/" + name + (count == 1 ? std::string() : "." + std::to_string(count));
    if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EINVAL) {
      // No flag on this file system: our folder, where no other account
      // can write, makes one more look enough.
      struct stat status {};
      if (lstat(to.c_str(), &status) == 0) continue;
      if (rename(path.c_str(), to.c_str()) == 0) return to;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

void SetAside(const std::string& path, const std::string& name, const std::string& home,
              std::vector<SetAsideEntry>& set_aside) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || status.st_uid == geteuid()) return;
  SetAsideEntry entry{path, {}, AccountName(status.st_uid)};
  const std::string folder = home + "/" + kSetAside;
  if (MakeFolders(folder) == 0 && OwnEntry(folder)) {
    TightenPrivate(folder);
    entry.moved_to = MoveInto(path, folder, name);
  }
  // Recorded even when the move failed; moved_to is then empty.
  set_aside.push_back(entry);
}

}  // namespace

bool OwnEntry(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && status.st_uid == geteuid();
}

// An entry owned by the folder's own owner is not foreign, such as root's link in root's folder.
// If the folder cannot be examined, the entry counts as foreign.
bool ForeignEntry(const std::string& path, const struct stat& status) {
  if (status.st_uid == geteuid()) return false;
  struct stat folder {};
  return stat(ParentOf(path).c_str(), &folder) != 0 || folder.st_uid != status.st_uid;
}

std::vector<SetAsideEntry> SetAsideOthers(const std::string& home) {
  std::vector<SetAsideEntry> set_aside;
  if (home.empty() || !OwnEntry(home)) return set_aside;
  for (const std::string& name : FolderNames(home)) {
    const std::string path = home + "/" + name;
    if (name == kSetAside && OwnEntry(path)) continue;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) continue;
    if (status.st_uid != geteuid()) {
      SetAside(path, name, home, set_aside);
    } else if (S_ISDIR(status.st_mode)) {
      // The map's folder and the others of ours: what is inside them too.
      TightenPrivate(path);
      // SetAside skips what is ours. The folder's name is put in front, so COM1 in ports becomes
      // ports.COM1 and stays apart from a COM1 of another folder.
      for (const std::string& inner : FolderNames(path))
        SetAside(path + "/" + inner, name + "." + inner, home, set_aside);
    }
  }
  return set_aside;
}

int MakePrivateFolders(const std::string& folder) {
  const int error = MakeFolders(folder);
  if (error == 0) TightenPrivate(folder);
  return error;
}

// Links are left alone because chmod would follow them. Clearing 077 turns 0755 into 0700 and 0644
// into 0600; 07777 drops the file type bits.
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
