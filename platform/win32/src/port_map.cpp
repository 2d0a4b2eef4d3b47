// The port map as something to read and write: our links COMn in the
// map's folder, and nothing else of what may be found there.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "files.h"
#include "last_error.h"
#include "port_names.h"
#include "win32/win32.h"

namespace win32 {
namespace {

// Like mkdir -p; an empty folder is the root, above a top-level one.
int MakeFolders(const std::string& folder) {
  if (folder.empty()) return 0;
  struct stat status {};
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (const int error = MakeFolders(ParentOf(folder)); error != 0) return error;
  return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST ? 0 : errno;
}

// lstat of the entry: 0 when it is absent or our link, EEXIST for anything
// else, or the errno that stopped us looking.
int EntryState(const std::string& entry, bool& present) {
  struct stat status {};
  present = lstat(entry.c_str(), &status) == 0;
  if (!present) return errno == ENOENT ? 0 : errno;
  return S_ISLNK(status.st_mode) ? 0 : EEXIST;
}

}  // namespace

std::string PortMapFolder() {
  const std::string entry = PortMapEntry(1);
  return entry.empty() ? entry : ParentOf(entry);
}

PortMapEntryInfo DescribePortMapEntry(unsigned number) {
  PortMapEntryInfo info;
  info.entry = PortMapEntry(number);
  struct stat status {};
  if (!info.entry.empty() && lstat(info.entry.c_str(), &status) == 0) {
    if (!S_ISLNK(status.st_mode)) {
      info.kind = PortMapEntryInfo::kForeign;
      info.error = ERROR_FILE_EXISTS;
      return info;
    }
    info.kind = PortMapEntryInfo::kLink;
    info.link = LinkText(info.entry);
  }
  const std::string name = "COM" + std::to_string(number);
  const PortDevice device = ResolvePort(name.c_str());
  if (device.error != 0) {
    info.error = ErrorCodeForErrno(device.error);
  } else {
    info.device = device.path;
  }
  return info;
}

BOOL MapPort(unsigned number, const std::string& given) {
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
  if (const int error = MakeFolders(ParentOf(entry)); error != 0) return FailWithErrno(error);

  bool present = false;
  if (const int error = EntryState(entry, present); error != 0) return FailWithErrno(error);
  if (!present) {
    // EEXIST here: something of that name came meanwhile; it is left alone.
    return symlink(target.c_str(), entry.c_str()) == 0 ? TRUE : FailWithErrno(errno);
  }
  // Our link is replaced in one step: COMn never leads nowhere meanwhile.
  const std::string fresh = entry + ".new-" + std::to_string(getpid());
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0) return FailWithErrno(errno);
  int error = EntryState(entry, present);
  if (error == 0 && rename(fresh.c_str(), entry.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(fresh.c_str());
    return FailWithErrno(error);
  }
  return TRUE;
}

BOOL UnmapPort(unsigned number) {
  if (number == 0) return FailWithErrno(EINVAL);
  const std::string entry = PortMapEntry(number);
  if (entry.empty()) return TRUE;
  bool present = false;
  if (const int error = EntryState(entry, present); error != 0) return FailWithErrno(error);
  if (present && unlink(entry.c_str()) != 0 && errno != ENOENT) return FailWithErrno(errno);
  return TRUE;
}

std::vector<std::string> OtherPortMapEntries() {
  std::vector<std::string> others;
  const std::string folder = PortMapFolder();
  if (folder.empty()) return others;
  for (const std::string& name : FolderNames(folder)) {
    struct stat status {};
    const std::optional<unsigned> number = PortNumber(name.c_str());
    const bool ours = number && name == "COM" + std::to_string(*number) && lstat((folder + "/" + name).c_str(), &status) == 0 &&
                      S_ISLNK(status.st_mode);
    if (!ours) others.push_back(name);
  }
  std::sort(others.begin(), others.end());
  return others;
}

}  // namespace win32
