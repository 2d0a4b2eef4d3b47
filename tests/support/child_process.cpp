/*
 * Forks children from the test process and turns their ends into plain numbers. RunAsNobody is
 * RunInChild with a drop of privileges before the body. HoldingChild keeps its child alive from
 * constructor to destructor over two pipes: a byte on one says take() is done, the closing of the
 * other lets the child go. WaitFor reaps them all.
 */
#include "tests/support/child_process.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The test's far ends of its cables, which a fork inherits: the process
// that holds a pseudo-terminal's master is the cable itself, and a
// competitor for the port holds none.
void CloseCableEnds() {
  for (const std::filesystem::directory_entry& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    // The iterator's own descriptor is listed too, but it is a directory, so the S_ISCHR test
    // leaves it open.
    struct stat status {};
    const int number = std::atoi(fd.path().filename().c_str());
    if (fstat(number, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == makedev(5, 2)) close(number);
  }
}

}  // namespace

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  // _exit, not exit: the exit handlers and static destructors inherited from the test process must
  // not run twice.
  if (pid == 0) _exit(body());
  return WaitFor(pid);
}

// The uid goes last: once it is no longer root's, the process may not change its groups.
bool BecomeNobody(gid_t gid) { return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(kNobody) == 0; }

int RunAsNobody(const std::function<int()>& body, const std::function<bool()>& as_root) {
  return RunInChild([&] {
    if (as_root && !as_root()) return kCannotDropPrivileges;
    if (!BecomeNobody()) return kCannotDropPrivileges;
    return body();
  });
}

HoldingChild::HoldingChild(const std::function<void()>& take) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    close(ready[0]);
    // A copy of the write end left open here would keep the read below from ever seeing the
    // parent's close.
    close(release[1]);
    CloseCableEnds();
    take();
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    char ignored;
    while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  // With this copy closed, a child that dies inside take() ends the read below instead of leaving
  // it waiting.
  close(ready[1]);
  close(release[0]);
  release_ = release[1];
  char byte;
  while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(ready[0]);
}

HoldingChild::~HoldingChild() {
  close(release_);
  WaitFor(pid_);
}

// The child is reaped before its pid is returned, so not even a zombie answers to it; the system
// may give the number out again later.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  WaitFor(pid);
  return pid;
}
