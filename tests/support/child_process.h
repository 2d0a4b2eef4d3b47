// Other processes for the tests: one that runs a check and reports a
// number, one that holds something until it is let go.
#pragma once

#include <sys/types.h>

#include <functional>

// The uid and gid of "nobody", who has no right to root's terminals.
constexpr uid_t kNobody = 65534;
// What RunAsNobody returns when the process cannot become nobody.
constexpr int kCannotDropPrivileges = 250;

// Leaves every supplementary group and becomes nobody, in group gid;
// false when it cannot (not root).
bool BecomeNobody(gid_t gid = kNobody);

// Runs body in a forked child and returns its result (0-255), or -1 when
// the child did not end normally.
int RunInChild(const std::function<int()>& body);

// The same, as user nobody; as_root runs first, still as root (false: the
// child ends with kCannotDropPrivileges, as when it cannot become nobody).
int RunAsNobody(const std::function<int()>& body, const std::function<bool()>& as_root = {});

// A child process that runs take() and then waits, holding whatever it
// took, until the object is destroyed.
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<void()>& take);
  ~HoldingChild();
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;  // closed to let the child go
};

// The pid of a process that has ended.
pid_t DeadPid();
