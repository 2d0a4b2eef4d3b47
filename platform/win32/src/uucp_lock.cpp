#include "uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

enum class LockState { absent, live, stale };

// /var/lock is usually a link to /run/lock: each directory is looked at once.
std::vector<std::string> LockDirectories() {
  std::vector<std::string> directories;
  std::vector<std::string> seen;
  for (const char* candidate : {"/var/lock", "/run/lock", "/tmp"}) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(candidate, nullptr), &std::free);
    if (!resolved) continue;
    const std::string canonical = resolved.get();
    bool duplicate = false;
    for (const std::string& known : seen) duplicate = duplicate || known == canonical;
    if (duplicate) continue;
    seen.push_back(canonical);
    directories.push_back(candidate);
  }
  return directories;
}

bool IsTmp(const std::string& directory) { return directory == "/tmp"; }

// The pid in a lock file: HDB's ASCII decimal, or the old 4-byte binary
// form; 0 when it holds neither.
pid_t PidInLockFile(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return 0;
  }
  char content[64] = {};
  ssize_t length;
  do {
    length = read(fd, content, sizeof content - 1);
  } while (length < 0 && errno == EINTR);
  close(fd);
  error = 0;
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

LockState StateOf(const std::string& path) {
  int error = 0;
  const pid_t pid = PidInLockFile(path, error);
  if (error == ENOENT) return LockState::absent;
  // A file we cannot read or make sense of may be one being written now:
  // it counts as held for a while, then as the remains of a program that
  // died between creating and writing it.
  if (pid == 0) {
    constexpr time_t kWritingSeconds = 10;
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0 && time(nullptr) - status.st_mtime > kWritingSeconds)
      return LockState::stale;
    return LockState::live;
  }
  if (kill(pid, 0) == 0 || errno == EPERM) return LockState::live;
  return LockState::stale;
}

// O_EXCL: of two programs creating the file at once, only one succeeds.
int WriteLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  char content[16];
  const int length = std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(getpid()));
  const ssize_t written = write(fd, content, static_cast<size_t>(length));
  const int error = written == length ? 0 : (written < 0 ? errno : EIO);
  close(fd);
  if (error != 0) unlink(path.c_str());
  return error;
}

// The lock files this process holds. The system may end with a port held,
// leaving its release to the end of the process: flock and TIOCEXCL go with
// the descriptor, and the lock files go here, at exit.
struct HeldLockFiles {
  std::mutex mutex;
  std::vector<std::string> paths;
};

HeldLockFiles& Held() {
  // Never destroyed: it must outlive the exit handler that reads it.
  static HeldLockFiles* held = new HeldLockFiles;
  return *held;
}

void RemoveIfOurs(const std::string& lock_file) {
  int error = 0;
  if (PidInLockFile(lock_file, error) == getpid()) unlink(lock_file.c_str());
}

void GiveBackAllAtExit() {
  HeldLockFiles& held = Held();
  const std::lock_guard<std::mutex> lock(held.mutex);
  // A forked child inherits the list but not the files: RemoveIfOurs.
  for (const std::string& path : held.paths) RemoveIfOurs(path);
  held.paths.clear();
}

void NoteHeld(const std::string& lock_file) {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(GiveBackAllAtExit); });
  HeldLockFiles& held = Held();
  const std::lock_guard<std::mutex> lock(held.mutex);
  held.paths.push_back(lock_file);
}

}  // namespace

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

int TakeLockFile(const std::string& device, std::string& lock_file) {
  lock_file.clear();
  const std::string name = LockFileName(device);
  const std::vector<std::string> directories = LockDirectories();

  for (const std::string& directory : directories) {
    const std::string path = directory + "/" + name;
    switch (StateOf(path)) {
      case LockState::live:
        return EBUSY;
      case LockState::stale:
        unlink(path.c_str());
        break;
      case LockState::absent:
        break;
    }
  }

  // /tmp only serves when no system lock directory takes our file.
  for (const bool in_tmp : {false, true}) {
    for (const std::string& directory : directories) {
      if (IsTmp(directory) != in_tmp || access(directory.c_str(), W_OK) != 0) continue;
      const std::string path = directory + "/" + name;
      int error = WriteLockFile(path);
      if (error == EEXIST) {
        // Someone created it since we looked.
        if (StateOf(path) == LockState::live) return EBUSY;
        unlink(path.c_str());
        error = WriteLockFile(path);
        if (error == EEXIST) return EBUSY;
      }
      if (error == 0) {
        lock_file = path;
        NoteHeld(path);
        return 0;
      }
    }
  }
  return 0;
}

void GiveBackLockFile(const std::string& lock_file) {
  if (lock_file.empty()) return;
  RemoveIfOurs(lock_file);
  HeldLockFiles& held = Held();
  const std::lock_guard<std::mutex> lock(held.mutex);
  auto& paths = held.paths;
  paths.erase(std::remove(paths.begin(), paths.end(), lock_file), paths.end());
}

}  // namespace win32
