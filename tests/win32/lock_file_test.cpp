// UUCP lock files in a directory that every user shares: what another user
// leaves there cannot keep us from a free port, and our own lock is never
// seen half written nor removed once it is no longer ours.
#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "platform/devices/src/uucp_lock.h"
#include "tests/support/pty_port.h"
#include "tests/support/child_process.h"
#include "tests/win32/open_port.h"

namespace {

std::string PidText(pid_t pid) {
  char content[16];
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(pid));
  return content;
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

mode_t TypeOf(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The content of a regular file; empty for anything else (never waits on a
// FIFO, never follows a link).
std::string RegularContent(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat status {};
  std::string content;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return content;
}

void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  fchmod(fd, mode);
  close(fd);
}

class LockFiles : public testing::Test {
 public:  // the rows of the jam table reach into it
  void SetUp() override {
    ASSERT_EQ(fchmod(pty.SlaveFd(), 0666), 0);  // an ordinary user may open it
  }
  void TearDown() override {
    std::error_code ignored;
    for (const std::string& path : {lock, in_tmp}) std::filesystem::remove_all(path, ignored);
  }

  PortMap map;
  PtyPort pty{map, 4};
  const std::string name = win32::LockFileName(pty.Device());
  const std::string lock = "/run/lock/" + name;
  const std::string in_tmp = "/tmp/" + name;
  const std::string target = map.Directory() + "/elsewhere";
};

// Something that another user may leave where a lock file goes.
struct JamRow {
  const char* what;
  std::function<void(LockFiles&)> plant;   // as root, before the open
  std::function<bool()> as_root;           // in the child, before it becomes nobody
  bool lock_written;                       // whether ours can be written then
  std::function<bool(LockFiles&)> intact;  // afterwards: what was planted, untouched
  const char* needs_root = nullptr;        // why only root can plant it or set the child up
};

std::ostream& operator<<(std::ostream& out, const JamRow& row) { return out << row.what; }

class LockJam : public LockFiles, public testing::WithParamInterface<JamRow> {};

TEST_P(LockJam, DoesNotKeepAnOrdinaryUserFromAFreePort) {
  const JamRow& row = GetParam();
  if (row.needs_root != nullptr && geteuid() != 0) GTEST_SKIP() << "needs root: " << row.needs_root;
  row.plant(*this);
  const std::string our_lock = lock;
  const bool lock_expected = row.lock_written;
  const auto open_and_close = [&] {
    HANDLE port = OpenPort("COM4");
    if (port == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError() % 200) + 1;
    const bool written = RegularContent(our_lock) == PidText(getpid());
    CloseHandle(port);
    if (written != lock_expected) return 240;
    return Exists(our_lock) && written ? 241 : 0;
  };
  // Root plays the ordinary user as nobody; an ordinary user is one.
  const int result = geteuid() == 0 ? RunAsNobody(open_and_close, row.as_root) : RunInChild(open_and_close);
  if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot become nobody, or set the jam up, here";
  EXPECT_EQ(result, 0) << "1 + GetLastError() % 200; 240: our lock file " << (lock_expected ? "not written" : "written")
                       << "; 241: left behind";
  EXPECT_TRUE(row.intact(*this)) << "what was planted was changed or removed";
}

const std::string kLivePid = PidText(1);  // init: alive for as long as the system
constexpr uid_t kAnotherUser = 4242;      // neither root nor nobody

INSTANTIATE_TEST_SUITE_P(
    Planted, LockJam,
    testing::Values(
        // /tmp is writable by all: a lock there is nobody's word.
        JamRow{"LivePidInTmp",
               [](LockFiles& t) { WriteFile(t.in_tmp, kLivePid); },
               {},
               true,
               [](LockFiles& t) { return RegularContent(t.in_tmp) == kLivePid; }},
        JamRow{"Directory",
               [](LockFiles& t) { ASSERT_EQ(mkdir(t.lock.c_str(), 0755), 0); },
               {},
               false,
               [](LockFiles& t) { return TypeOf(t.lock) == S_IFDIR; }},
        JamRow{"Fifo",
               [](LockFiles& t) { ASSERT_EQ(mkfifo(t.lock.c_str(), 0666), 0); },
               {},
               false,
               [](LockFiles& t) { return TypeOf(t.lock) == S_IFIFO; }},
        JamRow{"LinkToALiveLock",
               [](LockFiles& t) {
                 WriteFile(t.target, kLivePid);
                 ASSERT_EQ(symlink(t.target.c_str(), t.lock.c_str()), 0);
               },
               {},
               false,
               [](LockFiles& t) { return TypeOf(t.lock) == S_IFLNK && RegularContent(t.target) == kLivePid; }},
        // Followed, it would be judged stale and written through.
        JamRow{"LinkToAStaleLockWritableByAll",
               [](LockFiles& t) {
                 WriteFile(t.target, PidText(DeadPid()), 0666);
                 ASSERT_EQ(symlink(t.target.c_str(), t.lock.c_str()), 0);
               },
               {},
               false,
               [](LockFiles& t) {
                 const std::string content = RegularContent(t.target);
                 return TypeOf(t.lock) == S_IFLNK && content.size() == 11 && std::stoi(content) != getpid();
               }},
        // Another user's file naming a process that is not theirs (init's).
        JamRow{"AnotherUsersFileWithInitsPid",
               [](LockFiles& t) {
                 WriteFile(t.lock, kLivePid);
                 ASSERT_EQ(chown(t.lock.c_str(), kAnotherUser, kAnotherUser), 0);
               },
               {},
               false,
               [](LockFiles& t) { return RegularContent(t.lock) == kLivePid; },
               "to give a file to another user"},
        // An empty file kept fresh would otherwise look for ever like one being written.
        JamRow{"AnotherUsersEmptyFile",
               [](LockFiles& t) {
                 WriteFile(t.lock, "");
                 ASSERT_EQ(chown(t.lock.c_str(), kAnotherUser, kAnotherUser), 0);
               },
               {},
               false,
               [](LockFiles& t) { return TypeOf(t.lock) == S_IFREG && RegularContent(t.lock).empty(); },
               "to give a file to another user"},
        // Sticky /run/lock: nobody may not remove root's file.
        JamRow{"RootsStaleLock",
               [](LockFiles& t) { WriteFile(t.lock, PidText(DeadPid())); },
               {},
               false,
               [](LockFiles& t) { return TypeOf(t.lock) == S_IFREG; },
               "to leave a file of root's"},
        // A private mount namespace, so that only the child sees it read-only.
        JamRow{"UnwritableLockDirectory", [](LockFiles&) {},
               [] {
                 return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                        mount("/run/lock", "/run/lock", nullptr, MS_BIND, nullptr) == 0 &&
                        mount(nullptr, "/run/lock", nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
               },
               false, [](LockFiles& t) { return !Exists(t.lock); }, "to mount in a namespace of its own"}),
    [](const testing::TestParamInfo<JamRow>& info) { return std::string(info.param.what); });

// Others see the lock file appear with its pid in it: it is written under
// another name and linked, never created empty under its own and filled.
TEST_F(LockFiles, AppearsWholeUnderItsName) {
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, "/run/lock", IN_CREATE | IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO), 0);
  HANDLE port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();

  std::set<uint32_t> seen;
  alignas(inotify_event) char events[16384];
  ssize_t length;
  while ((length = read(watch, events, sizeof events)) > 0) {
    for (char* at = events; at < events + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && name == event->name) seen.insert(event->mask & ~IN_ISDIR);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(seen, std::set<uint32_t>{IN_CREATE}) << "the name was opened or written after it appeared";
  EXPECT_EQ(RegularContent(lock), PidText(getpid()));
  CloseHandle(port);
}

// The check and the removal of a stale lock are two steps: what stands at
// the name by the second is removed only if it is the file judged stale.
TEST_F(LockFiles, AStaleLockReplacedMeanwhileIsNotRemoved) {
  const pid_t dead = DeadPid();
  WriteFile(lock, PidText(dead));
  struct stat judged {};
  ASSERT_EQ(lstat(lock.c_str(), &judged), 0);
  // Another program removes it and writes its own fresh lock.
  const std::string fresh = lock + ".fresh";
  WriteFile(fresh, PidText(getpid()));
  ASSERT_EQ(rename(fresh.c_str(), lock.c_str()), 0);

  EXPECT_EQ(win32::RemoveIfStillTheSame(lock, win32::IdentityOf(judged, dead)), ESTALE);
  EXPECT_EQ(RegularContent(lock), PidText(getpid())) << "the fresh lock was removed or moved";

  struct stat now {};
  ASSERT_EQ(lstat(lock.c_str(), &now), 0);
  EXPECT_EQ(win32::RemoveIfStillTheSame(lock, win32::IdentityOf(now, getpid())), 0);
  EXPECT_FALSE(Exists(lock));
}

// At exit only the lock file we wrote goes: not one that took its place.
TEST_F(LockFiles, ExitRemovesOnlyOurOwnLock) {
  const std::string parent = PidText(getpid());
  const pid_t child = fork();
  if (child == 0) {
    HANDLE port = OpenPort("COM4");
    if (port == INVALID_HANDLE_VALUE || RegularContent(lock) != PidText(getpid())) _exit(1);
    // Another program's lock takes its place (say, after root removed ours).
    unlink(lock.c_str());
    WriteFile(lock, parent);
    std::exit(0);  // no CloseHandle: left to the end of the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not hold the port";
  EXPECT_EQ(RegularContent(lock), parent);
}

}  // namespace
