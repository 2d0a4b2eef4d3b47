// Who holds a port, as an unprivileged user may see it: each way of
// holding one shows as such with the holder's program name and pid; the
// processes of another user show only through their locks.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "win32/win32.h"
#include "tests/support/child_process.h"
#include "tests/support/port_holder.h"
#include "tests/support/pty_port.h"

namespace {

struct Case {
  const char* name;
  HoldBy way;
  bool lock_file, flock, open;  // what the holder is seen by
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

class PortHoldersTest : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { unlink(LockFilePath(port.Device()).c_str()); }
  PortMap map;
  PtyPort port{map, 1};
};

TEST_P(PortHoldersTest, TheHolderIsNamedWithItsPidAndHowItHolds) {
  const Case& c = GetParam();
  if (c.way == HoldBy::kLockFile && access("/run/lock", W_OK) != 0) GTEST_SKIP() << "/run/lock is not writable here";
  HoldingChild holder([&] { HoldAs("porteur-essai", c.way, port); });

  const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(port.Device());
  ASSERT_EQ(holders.size(), 1u) << "our own process never counts";
  EXPECT_EQ(holders[0].pid, static_cast<DWORD>(holder.Pid()));
  EXPECT_EQ(holders[0].program, "porteur-essai");
  EXPECT_EQ(holders[0].lock_file, c.lock_file);
  EXPECT_EQ(holders[0].kernel_lock, c.flock);
  EXPECT_EQ(holders[0].open, c.open);
}

INSTANTIATE_TEST_SUITE_P(Ways, PortHoldersTest,
                         ::testing::Values(Case{"Flock", HoldBy::kFlock, false, true, true},
                                           Case{"PosixLock", HoldBy::kPosixLock, false, true, true},
                                           Case{"LockFile", HoldBy::kLockFile, true, false, false},
                                           Case{"Exclusive", HoldBy::kExclusive, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cable of socat's, which holds each pseudo-terminal's master and, as
// openpty leaves it, its slave too: the cable is not a holder of the port,
// a program that opens the port beside it is.
TEST(PortHoldersOfACable, TheFarEndIsNotNamedAHolderOfItsPort) {
  PortMap map;
  const std::string near = map.Directory() + "/near", far = map.Directory() + "/far";
  const pid_t socat = fork();
  ASSERT_GE(socat, 0);
  if (socat == 0) {
    execlp("socat", "socat", ("pty,raw,echo=0,link=" + near).c_str(), ("pty,raw,echo=0,link=" + far).c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int tries = 0; tries < 500 && (access(near.c_str(), F_OK) != 0 || access(far.c_str(), F_OK) != 0); ++tries)
    usleep(10 * 1000);
  ASSERT_EQ(access(near.c_str(), F_OK), 0) << "socat made no cable";

  EXPECT_TRUE(win32::FindPortHolders(near).empty()) << "socat is named";
  {
    HoldingChild holder([&] {
      const int fd = open(near.c_str(), O_RDWR | O_NOCTTY);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    });
    const std::vector<win32::PortHolderInfo> holders = win32::FindPortHolders(near);
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, static_cast<DWORD>(holder.Pid()));
  }
  kill(socat, SIGTERM);
  waitpid(socat, nullptr, 0);
}

// root's holder, looked for by nobody: its descriptors are not ours to
// read, its flock in /proc/locks is.
TEST(PortHoldersOfAnotherUserTest, ShowOnlyThroughTheirLocks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hold a port as another user than nobody";
  PortMap map;
  PtyPort port(map, 1);
  for (const HoldBy way : {HoldBy::kFlock, HoldBy::kExclusive}) {
    HoldingChild holder([&] { HoldAs("porteur-essai", way, port); });
    const int seen = RunAsNobody([&] {
      const auto holders = win32::FindPortHolders(port.Device());
      if (holders.empty()) return 0;
      return holders.size() == 1 && holders[0].pid == static_cast<DWORD>(holder.Pid()) && holders[0].kernel_lock &&
                     !holders[0].open
                 ? 1
                 : 2;
    });
    EXPECT_EQ(seen, way == HoldBy::kFlock ? 1 : 0) << (way == HoldBy::kFlock ? "flock" : "TIOCEXCL");
  }
}

TEST(PortHoldersOfNothingTest, AMissingDeviceHasNone) {
  EXPECT_TRUE(win32::FindPortHolders("/dev/testrs232-no-such-device").empty());
}

}  // namespace
