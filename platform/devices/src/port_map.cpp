// The port map as something to read and write: our links COMn in the
// map's folder, and nothing else of what may be found there.
//
// Nothing is done on a check made earlier. Our own writers (every process
// that maps ports through this layer) take turns (PortMapTurn); against
// anything else that writes in the
// folder, each change is one step of the kernel's that cannot overwrite: a
// new entry is made with symlink(2), which fails on anything there; a link
// is replaced by renameat2(RENAME_EXCHANGE) and what came back is checked,
// swapped back if it is not a link; a link is removed by moving it away
// under a name of its own first. A run ended half-way leaves at most a link
// under its temporary name, which listings pass over.
#include "port_map.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "files.h"
#include "last_error.h"
#include "port_names.h"
#include "private_folder.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void ReachedTheChange(const std::string& entry) {
  if (Hook()) Hook()(entry);
}

bool& FlagsRefused() {
  static bool refused = false;
  return refused;
}

// renameat2 with flags, which some file systems refuse (EINVAL): FUSE, NFS.
int Rename2(const std::string& from, const std::string& to, unsigned flags) {
  if (FlagsRefused()) {
    errno = EINVAL;
    return -1;
  }
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// Where the flag is refused: a plain rename after one more look that the
// target is absent, which leaves only the time between the two to anyone
// else (our own runs wait for their turn).
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (Rename2(from, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return -1;
  struct stat status {};
  if (lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(from.c_str(), to.c_str());
}

struct EntryNow {
  int error = 0;  // why it could not be looked at
  bool present = false;
  bool link = false;
  std::string text;  // a link's text
  ino_t inode = 0;
};

EntryNow Look(const std::string& path) {
  EntryNow now;
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) now.error = errno;
    return now;
  }
  now.present = true;
  // Another account's link is foreign here: never replaced or removed.
  now.link = S_ISLNK(status.st_mode) && !ForeignEntry(path, status);
  now.inode = status.st_ino;
  if (now.link) now.text = LinkText(path);
  return now;
}

// Whether the entry is no longer what the caller saw.
bool ChangedSince(const PortMapEntryInfo* seen, const EntryNow& now) {
  if (seen == nullptr) return false;
  if (seen->kind == PortMapEntryInfo::kLink) return !now.link || now.text != seen->link;
  if (seen->kind == PortMapEntryInfo::kDefault) return now.present;
  return false;
}

// A name in the folder that nobody else can have chosen.
std::string TemporaryName(const std::string& entry) {
  unsigned char random[8] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const unsigned long long mixed =
        static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^ static_cast<unsigned long long>(clock());
    std::memcpy(random, &mixed, sizeof random);
  }
  const size_t slash = entry.rfind('/');
  std::string name = entry.substr(0, slash + 1) + "." + entry.substr(slash + 1) + ".";
  char hex[3];
  for (unsigned char byte : random) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    name += hex;
  }
  return name + ".new";
}

// A link to target under a temporary name; empty when none could be made.
std::string FreshLink(const std::string& entry, const std::string& target, int& error, ino_t& inode) {
  for (int tries = 0; tries < 8; ++tries) {
    const std::string name = TemporaryName(entry);
    if (symlink(target.c_str(), name.c_str()) == 0) {
      struct stat status {};
      if (lstat(name.c_str(), &status) == 0) inode = status.st_ino;
      return name;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  return {};
}

// Removes path only while it is still the link that we made there.
void RemoveOurLink(const std::string& path, ino_t inode) {
  const EntryNow now = Look(path);
  if (now.link && now.inode == inode) unlink(path.c_str());
}

// Something came at the entry between the check and the change: a link is
// another run's ("changed meanwhile"), anything else is foreign.
BOOL Came(const EntryNow& now) { return now.link ? FailWithCode(ERROR_ALREADY_EXISTS) : FailWithErrno(EEXIST); }

BOOL ReplaceLink(const std::string& entry, const std::string& target) {
  int error = 0;
  ino_t ours = 0;
  const std::string fresh = FreshLink(entry, target, error, ours);
  if (fresh.empty()) return FailWithErrno(error);
  ReachedTheChange(entry);
  if (Rename2(fresh, entry, RENAME_EXCHANGE) != 0) {
    error = errno;
    // A file system without the exchange: a rename after one more look,
    // which leaves only the time between the two to anyone else.
    if (error == EINVAL) {
      const EntryNow now = Look(entry);
      if (now.link && rename(fresh.c_str(), entry.c_str()) == 0) return TRUE;
      error = now.link ? errno : ENOENT;
    }
    // Gone meanwhile: ours to make again, if still absent.
    if (error == ENOENT && RenameNoReplace(fresh, entry) == 0) return TRUE;
    const EntryNow now = Look(entry);
    RemoveOurLink(fresh, ours);
    if (error == ENOENT || error == EEXIST) return Came(now);
    return FailWithErrno(error);
  }
  const EntryNow before = Look(fresh);  // what COMn held until now
  if (before.link) {
    unlink(fresh.c_str());
    return TRUE;
  }
  // A foreign file had come: it goes back where it was, untouched.
  if (Rename2(fresh, entry, RENAME_EXCHANGE) == 0) RemoveOurLink(fresh, ours);
  return FailWithErrno(EEXIST);
}

}  // namespace

void SetPortMapHookForTests(std::function<void(const std::string& entry)> hook) { Hook() = std::move(hook); }

void SetRenameFlagsRefusedForTests(bool refused) { FlagsRefused() = refused; }

bool IsTemporaryName(const std::string& name) {
  const size_t dot = name.find('.', 1);
  if (name.size() < 2 || name[0] != '.' || dot == std::string::npos || !PortNumber(name.substr(1, dot - 1).c_str()))
    return false;
  const std::string rest = name.substr(dot + 1);
  if (rest.size() != 16 + 4 || rest.compare(16, 4, ".new") != 0) return false;
  return std::all_of(rest.begin(), rest.begin() + 16,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string PortMapFolder() {
  const std::string entry = PortMapEntry(1);
  return entry.empty() ? entry : ParentOf(entry);
}

PortMapFolderInfo DescribePortMapFolder() {
  PortMapFolderInfo info;
  info.folder = PortMapFolder();
  if (info.folder.empty()) return info;
  struct stat status {};
  if (stat(info.folder.c_str(), &status) == 0) {
    info.owner = static_cast<long>(status.st_uid);
    info.own = status.st_uid == geteuid();
  }
  const int fd = open(info.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = fd >= 0 ? 0 : errno;
  if (fd >= 0) {
    if (faccessat(fd, ".", X_OK, AT_EACCESS) != 0) error = errno;
    close(fd);
  }
  if (error == 0 || error == ENOENT) return info;
  info.error = ErrorCodeForErrno(error);
  FailWithErrno(error);
  return info;
}

PortMapEntryInfo DescribePortMapEntry(unsigned number) {
  PortMapEntryInfo info;
  info.entry = PortMapEntry(number);
  struct stat status {};
  if (!info.entry.empty() && lstat(info.entry.c_str(), &status) == 0) {
    // Another account's link is not followed (the turn sets it aside).
    if (!S_ISLNK(status.st_mode) || ForeignEntry(info.entry, status)) {
      info.kind = PortMapEntryInfo::kForeign;
      info.error = ERROR_FILE_EXISTS;
      return info;
    }
    info.kind = PortMapEntryInfo::kLink;
    info.link = LinkText(info.entry);
  }
  const PortDevice device = ResolvePort(PortName(number).c_str());
  if (device.error != 0) {
    info.error = ErrorCodeForErrno(device.error);
  } else {
    info.device = device.path;
  }
  return info;
}

BOOL MapPort(unsigned number, const std::string& given, const PortMapEntryInfo* seen) {
  if (number == 0 || given.empty()) return FailWithErrno(EINVAL);
  // A link's relative target would be read from the map's folder.
  std::string target = given;
  if (target[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return FailWithErrno(errno);
    target = std::string(here) + "/" + (target.compare(0, 2, "./") == 0 ? target.substr(2) : target);
  }
  const std::string entry = PortMapEntry(number);
  if (entry.empty()) return FailWithErrno(ENOENT);
  if (const int error = MakePrivateFolders(ParentOf(entry)); error != 0) return FailWithErrno(error);
  const PortMapTurn turn;
  if (!turn.Held()) return FailWithCode(turn.Error());

  const EntryNow now = Look(entry);
  if (now.error != 0) return FailWithErrno(now.error);
  if (now.present && !now.link) return FailWithErrno(EEXIST);
  if (ChangedSince(seen, now)) return FailWithCode(ERROR_ALREADY_EXISTS);
  if (now.link) return ReplaceLink(entry, target);
  ReachedTheChange(entry);
  // symlink(2) makes the entry whole, or fails on anything there.
  if (symlink(target.c_str(), entry.c_str()) == 0) return TRUE;
  const int error = errno;
  return error == EEXIST ? Came(Look(entry)) : FailWithErrno(error);
}

BOOL UnmapPort(unsigned number, const PortMapEntryInfo* seen) {
  if (number == 0) return FailWithErrno(EINVAL);
  const std::string entry = PortMapEntry(number);
  if (entry.empty()) return TRUE;
  const EntryNow first = Look(entry);
  if (first.error != 0) return FailWithErrno(first.error);
  if (!first.present) return TRUE;
  const PortMapTurn turn;
  if (!turn.Held()) return FailWithCode(turn.Error());

  const EntryNow now = Look(entry);
  if (now.error != 0) return FailWithErrno(now.error);
  if (!now.present) return TRUE;
  if (!now.link) return FailWithErrno(EEXIST);
  if (ChangedSince(seen, now)) return FailWithCode(ERROR_ALREADY_EXISTS);
  // Moved away first, to a name of ours: what is removed is what was moved.
  const std::string away = TemporaryName(entry);
  ReachedTheChange(entry);
  if (RenameNoReplace(entry, away) != 0) return errno == ENOENT ? TRUE : FailWithErrno(errno);
  const EntryNow moved = Look(away);
  if (moved.link) {
    unlink(away.c_str());
    return TRUE;
  }
  // A foreign file had come: back in its place, unless something else is
  // there by now, and then it keeps the name it has.
  RenameNoReplace(away, entry);
  return FailWithErrno(EEXIST);
}

std::vector<std::string> OtherPortMapEntries() {
  std::vector<std::string> others;
  const std::string folder = PortMapFolder();
  if (folder.empty()) return others;
  for (const std::string& name : FolderNames(folder)) {
    struct stat status {};
    const std::string path = folder + "/" + name;
    const bool link = lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) && !ForeignEntry(path, status);
    const std::optional<unsigned> number = PortNumber(name.c_str());
    const bool ours = link && ((number && name == PortName(*number)) || IsTemporaryName(name));
    if (!ours) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  return others;
}

std::vector<unsigned> MappedPorts() {
  std::vector<unsigned> numbers;
  const std::string folder = PortMapFolder();
  if (folder.empty()) return numbers;
  for (const std::string& name : FolderNames(folder)) {
    struct stat status {};
    const std::optional<unsigned> number = PortNumber(name.c_str());
    const std::string path = folder + "/" + name;
    if (number && name == PortName(*number) && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) &&
        !ForeignEntry(path, status))
      numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace win32
