// FindPortHolders: who else holds a device, from what /proc lets an
// unprivileged user see.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "files.h"
#include "uucp_lock.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace win32 {
namespace {

bool AllDigits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// The whole name less the kernel's own newline: a process may put any
// byte but NUL in its name, a newline too.
std::string ProgramOf(DWORD pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name((std::istreambuf_iterator<char>(comm)), std::istreambuf_iterator<char>());
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The real uid, first of the four on the "Uid:" line.
long UserOf(DWORD pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 4, "Uid:") == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  }
  return -1;
}

// /proc/locks: "1: FLOCK  ADVISORY  WRITE 4242 00:1a:5 0 EOF", the device
// as hexadecimal major:minor of the file system, then the inode. Lines
// with "->" are waiters, not holders.
void AddLockHolders(const struct stat& node, std::map<DWORD, PortHolderInfo>& holders) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos) continue;
    std::istringstream fields(line);
    std::string id, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> id >> kind >> mode >> access >> pid >> where) || pid <= 0) continue;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode) != 3) continue;
    if (major_number != major(node.st_dev) || minor_number != minor(node.st_dev) || inode != node.st_ino) continue;
    holders[static_cast<DWORD>(pid)].kernel_lock = true;
  }
}

// A descriptor is the device when it is the same character device node;
// the processes of other users refuse us their fd folder and are passed.
void AddOpenHolders(const struct stat& node, std::map<DWORD, PortHolderInfo>& holders) {
  for (const std::string& process : FolderNames("/proc")) {
    if (!AllDigits(process.c_str())) continue;
    const std::string fd_dir = "/proc/" + process + "/fd";
    for (const std::string& fd : FolderNames(fd_dir)) {
      struct stat status {};
      if (stat((fd_dir + "/" + fd).c_str(), &status) != 0) continue;
      if (S_ISCHR(status.st_mode) && status.st_rdev == node.st_rdev) {
        holders[static_cast<DWORD>(std::strtoul(process.c_str(), nullptr, 10))].open = true;
        break;
      }
    }
  }
}

// The index of the pseudo-terminal whose slave is node; none for another
// device (Unix 98 slaves: majors 136 to 143).
std::optional<unsigned> PtyIndex(const struct stat& node) {
  const unsigned kind = major(node.st_rdev);
  if (kind < 136 || kind > 143) return std::nullopt;
  return (kind - 136) * 256 + minor(node.st_rdev);
}

// Whether the process holds the master of pseudo-terminal index: it is the
// cable's far end (socat, a terminal), not a competitor for the port. The
// kernel says which terminal a ptmx descriptor is ("tty-index:" of fdinfo).
bool HoldsMasterOf(const std::string& process, unsigned index) {
  const std::string fd_dir = "/proc/" + process + "/fd";
  for (const std::string& fd : FolderNames(fd_dir)) {
    struct stat status {};
    if (stat((fd_dir + "/" + fd).c_str(), &status) != 0 || !S_ISCHR(status.st_mode) || status.st_rdev != makedev(5, 2))
      continue;
    std::ifstream info("/proc/" + process + "/fdinfo/" + fd);
    for (std::string line; std::getline(info, line);) {
      if (line.compare(0, 10, "tty-index:") == 0 && std::strtoul(line.c_str() + 10, nullptr, 10) == index) return true;
    }
  }
  return false;
}

// The account a file belongs to, by name where the user database has one.
std::string OwnerOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? AccountName(status.st_uid) : std::string();
}

}  // namespace

std::vector<PortHolderInfo> FindPortHolders(const std::string& device) {
  std::vector<PortHolderInfo> found;
  const std::string canonical = CanonicalPath(device);
  const std::string& path = canonical.empty() ? device : canonical;
  struct stat node {};
  if (stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return found;

  std::map<DWORD, PortHolderInfo> holders;
  if (const int owner = LockFileOwner(path); owner > 0) {
    PortHolderInfo& holder = holders[static_cast<DWORD>(owner)];
    holder.lock_file = true;
    holder.lock_file_path = LockFilePath(path);
    holder.lock_file_owner = OwnerOf(holder.lock_file_path);
  }
  AddLockHolders(node, holders);
  AddOpenHolders(node, holders);
  holders.erase(static_cast<DWORD>(getpid()));
  if (const std::optional<unsigned> index = PtyIndex(node)) {
    for (auto holder = holders.begin(); holder != holders.end();) {
      holder = HoldsMasterOf(std::to_string(holder->first), *index) ? holders.erase(holder) : std::next(holder);
    }
  }

  for (auto& [pid, holder] : holders) {
    holder.pid = pid;
    holder.program = ProgramOf(pid);
    holder.uid = UserOf(pid);
    found.push_back(holder);
  }
  return found;
}

bool IsModemManagerService(const PortHolderInfo& holder) { return holder.program == "ModemManager" && holder.uid == 0; }

}  // namespace win32

namespace win32 {

bool ModemManagerServiceRunning() {
  for (const std::string& process : FolderNames("/proc")) {
    if (!AllDigits(process.c_str())) continue;
    PortHolderInfo seen;
    seen.pid = static_cast<DWORD>(std::strtoul(process.c_str(), nullptr, 10));
    seen.program = ProgramOf(seen.pid);
    if (seen.program != "ModemManager") continue;
    seen.uid = UserOf(seen.pid);
    if (IsModemManagerService(seen)) return true;
  }
  return false;
}

}  // namespace win32
