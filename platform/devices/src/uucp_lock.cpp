#include "uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "program_name.h"

namespace win32 {
namespace {

constexpr char kLockDirectory[] = "/run/lock";

// A file that holds no pid yet may be one that another program has just
// created and is about to write: it is not removed as stale before this
// long. It never holds the port (anyone may keep an empty one fresh), and
// flock and TIOCEXCL still keep that program from the port we then open.
constexpr time_t kWritingSeconds = 10;

enum class Found { nothing, live, stale, not_a_lock };

struct Look {
  Found found = Found::nothing;
  LockFileIdentity identity;
};

// The pid in a lock file: HDB's ASCII decimal, or the old 4-byte binary
// form; 0 when it holds neither.
pid_t PidIn(int fd) {
  char content[64] = {};
  ssize_t length;
  do {
    length = read(fd, content, sizeof content - 1);
  } while (length < 0 && errno == EINTR);
  if (length <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(content, &end, 10);
  if (end != content && pid > 0 && pid <= INT32_MAX) return static_cast<pid_t>(pid);
  if (length == 4) {
    std::int32_t binary = 0;
    std::memcpy(&binary, content, sizeof binary);
    if (binary > 0) return binary;
  }
  return 0;
}

// What is at path now, read without following a link.
std::optional<LockFileIdentity> Identity(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<LockFileIdentity> identity;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) identity = IdentityOf(status, PidIn(fd));
  close(fd);
  return identity;
}

bool Same(const LockFileIdentity& a, const LockFileIdentity& b) {
  return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.pid == b.pid;
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The lock directory is writable by all: a pid is only the word of the
// user whose process it is (or of root), or anyone could name init's.
bool ClaimedByItsOwner(pid_t pid, uid_t file_owner) {
  if (file_owner == 0) return true;
  struct stat process {};
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &process) != 0) return true;  // no /proc: the convention alone
  return process.st_uid == file_owner;
}

Look LookAt(const std::string& path) {
  Look look;
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) return look;  // none, or none we may see
  if (!S_ISREG(named.st_mode)) {
    look.found = Found::not_a_lock;
    return look;
  }
  // O_NONBLOCK: should a FIFO take the name meanwhile, the open must not wait.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat opened = named;
  pid_t pid = 0;
  if (fd >= 0) {
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    pid = regular ? PidIn(fd) : 0;
    close(fd);
    if (!regular) {
      look.found = Found::not_a_lock;
      return look;
    }
  } else if (errno == ENOENT) {
    return look;
  } else if (errno == ELOOP) {
    look.found = Found::not_a_lock;
    return look;
  }
  look.identity = IdentityOf(opened, pid);
  if (pid != 0 && Alive(pid)) {
    look.found = ClaimedByItsOwner(pid, opened.st_uid) ? Found::live : Found::not_a_lock;
  } else if (pid != 0) {
    look.found = Found::stale;
  } else {
    look.found = time(nullptr) - opened.st_mtime > kWritingSeconds ? Found::stale : Found::not_a_lock;
  }
  return look;
}

// A name of our own beside the lock files, unlikely to be taken; O_EXCL
// and RENAME_NOREPLACE make sure that one taken is never used.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char name[128];
  std::snprintf(name, sizeof name, "%s/.%.32s.%d.%ld%09ld.%u", kLockDirectory, ProgramNameOrOwn().c_str(),
                static_cast<int>(getpid()), static_cast<long>(now.tv_sec), static_cast<long>(now.tv_nsec), counter++);
  return name;
}

constexpr int kNameAttempts = 8;

// Writes our pid into a fresh temporary file and links it to path: the
// name appears with its content whole, and O_EXCL on both steps means
// that of two programs only one gets the name. Returns 0 or an errno
// (EEXIST: the name is taken).
int LinkLockFile(const std::string& path, LockFileIdentity& written) {
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = TemporaryName();
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  char content[16];
  const int length = std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  struct stat status {};
  int error = 0;
  // Readable by all, whatever the umask: other programs read the pid.
  if (fchmod(fd, 0644) != 0) error = errno;
  if (error == 0) {
    const ssize_t wrote = write(fd, content, static_cast<size_t>(length));
    if (wrote != length) error = wrote < 0 ? errno : EIO;
  }
  if (error == 0 && fstat(fd, &status) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && link(temporary.c_str(), path.c_str()) != 0) error = errno;
  unlink(temporary.c_str());
  if (error == 0) written = IdentityOf(status, getpid());
  return error;
}

// The lock files this process holds, each given back with its port (a
// port still open at exit is closed by the ports' own exit handler).
struct HeldLockFile {
  std::string path;
  LockFileIdentity identity;
  pid_t owner;  // a forked child inherits the list, not the files
};

// Only the GUI thread opens and closes ports (a read it waits for takes no
// lock file), and the exit handlers run on it: the list needs no lock.
std::vector<HeldLockFile>& Held() {
  // Never destroyed: it must outlive the exit handler that closes the ports.
  static auto* held = new std::vector<HeldLockFile>;
  return *held;
}

void RemoveIfOurs(const HeldLockFile& file) {
  if (file.owner == getpid()) RemoveIfStillTheSame(file.path, file.identity);
}

void NoteHeld(const std::string& path, const LockFileIdentity& identity) {
  Held().push_back(HeldLockFile{path, identity, getpid()});
}

// How often a name that keeps changing under us is looked at again.
constexpr int kLookAttempts = 4;

}  // namespace

LockFileIdentity IdentityOf(const struct stat& status, pid_t pid) {
  return LockFileIdentity{status.st_dev, status.st_ino, status.st_mtim, pid};
}

std::string LockFileName(const std::string& device) {
  std::string name;
  if (device.compare(0, 5, "/dev/") == 0) {
    name = device.substr(5);
    for (char& c : name) {
      if (c == '/') c = '_';
    }
  } else {
    const size_t slash = device.rfind('/');
    name = slash == std::string::npos ? device : device.substr(slash + 1);
  }
  return "LCK.." + name;
}

int RemoveIfStillTheSame(const std::string& path, const LockFileIdentity& judged) {
  // Moved aside first: what is then under the temporary name can be told
  // apart from a newcomer, which unlink(path) could not.
  std::string aside;
  int moved = -1;
  for (int attempt = 0; attempt < kNameAttempts && moved != 0; ++attempt) {
    aside = TemporaryName();
    moved = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno != EEXIST) return errno == ENOENT ? 0 : errno;
  }
  if (moved != 0) return EEXIST;
  // Under its temporary name nobody else changes it: it is judged again.
  const std::optional<LockFileIdentity> now = Identity(aside);
  if (now && Same(*now, judged)) {
    unlink(aside.c_str());
    return 0;
  }
  // Another program's file took the name meanwhile: it goes back. Should a
  // third have taken the name since, that one stands and this one is left
  // aside rather than destroyed.
  renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  return ESTALE;
}

int TakeLockFile(const std::string& device, std::string& lock_file) {
  lock_file.clear();
  const std::string path = std::string(kLockDirectory) + "/" + LockFileName(device);

  for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
    const Look look = LookAt(path);
    switch (look.found) {
      case Found::live: return EBUSY;
      case Found::not_a_lock: return 0;  // not ours to honour or remove: flock and TIOCEXCL hold the port
      case Found::stale: {
        // Another user's, which we may not remove, does not hold the port;
        // one that changed meanwhile is looked at again.
        const int removed = RemoveIfStillTheSame(path, look.identity);
        if (removed == ESTALE) continue;
        if (removed != 0) return 0;
        break;
      }
      case Found::nothing: break;
    }
    LockFileIdentity written;
    const int error = LinkLockFile(path, written);
    if (error == 0) {
      lock_file = path;
      NoteHeld(path, written);
      return 0;
    }
    if (error != EEXIST) return 0;  // the directory is not writable: no lock file
  }
  return LookAt(path).found == Found::live ? EBUSY : 0;
}

void GiveBackLockFile(const std::string& lock_file) {
  if (lock_file.empty()) return;
  std::vector<HeldLockFile>& files = Held();
  for (const HeldLockFile& file : files)
    if (file.path == lock_file) RemoveIfOurs(file);
  files.erase(
      std::remove_if(files.begin(), files.end(), [&](const HeldLockFile& file) { return file.path == lock_file; }),
      files.end());
}

std::string LockFilePath(const std::string& device) { return std::string(kLockDirectory) + "/" + LockFileName(device); }

int LockFileOwner(const std::string& device) {
  const Look look = LookAt(std::string(kLockDirectory) + "/" + LockFileName(device));
  return look.found == Found::live ? look.identity.pid : 0;
}

}  // namespace win32
