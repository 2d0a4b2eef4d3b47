// Share mode 0: a port another program holds is busy, whichever way that
// program locks it, and a port we hold is refused to others.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "tests/support/pty_port.h"
#include "tests/support/child_process.h"
#include "tests/win32/open_port.h"
#include "tests/win32/peer_program.h"

namespace {

// minicom's name for a device's lock file: the path below /dev, '/' as '_'.
std::string LockFileOf(const std::string& device, const std::string& directory = "/run/lock") {
  std::string name = device.substr(std::string("/dev/").size());
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return directory + "/LCK.." + name;
}

void WriteLockFile(const std::string& path, pid_t pid) {
  std::ofstream file(path);
  char content[16];
  std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(pid));
  file << content;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class ExclusiveUse : public testing::Test {
 protected:
  void TearDown() override { unlink(LockFileOf(pty.Device()).c_str()); }

  PortMap map;
  PtyPort pty{map, 4};
};

// Holders that another process may have on the port, each to be honoured.
struct HolderRow {
  const char* what;
  std::function<std::shared_ptr<void>(PtyPort&)> hold;  // released on destruction
};

std::ostream& operator<<(std::ostream& out, const HolderRow& row) { return out << row.what; }

class BusyWhenHeld : public ExclusiveUse, public testing::WithParamInterface<HolderRow> {};

TEST_P(BusyWhenHeld, ByAnotherProcess) {
  const std::shared_ptr<void> holder = GetParam().hold(pty);
  EXPECT_EQ(OpenPort("COM4"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

INSTANTIATE_TEST_SUITE_P(Holders, BusyWhenHeld,
                         testing::Values(HolderRow{"Flock",
                                                   [](PtyPort& pty) -> std::shared_ptr<void> {
                                                     const std::string device = pty.Device();
                                                     return std::make_shared<HoldingChild>([device] {
                                                       const int fd =
                                                           open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                                                       if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(3);
                                                     });
                                                   }},
                                         HolderRow{"LiveLockFile",
                                                   [](PtyPort& pty) -> std::shared_ptr<void> {
                                                     auto child = std::make_shared<HoldingChild>([] {});
                                                     WriteLockFile(LockFileOf(pty.Device()), child->Pid());
                                                     return child;
                                                   }},
                                         // Written through /var/lock, the name older programs use for it.
                                         HolderRow{"LiveLockFileThroughVarLock",
                                                   [](PtyPort& pty) -> std::shared_ptr<void> {
                                                     auto child = std::make_shared<HoldingChild>([] {});
                                                     WriteLockFile(LockFileOf(pty.Device(), "/var/lock"), child->Pid());
                                                     return child;
                                                   }},
                                         HolderRow{"Tiocexcl",
                                                   [](PtyPort& pty) -> std::shared_ptr<void> {
                                                     const int fd = pty.SlaveFd();
                                                     ioctl(fd, TIOCEXCL);
                                                     return std::shared_ptr<void>(nullptr,
                                                                                  [fd](void*) { ioctl(fd, TIOCNXCL); });
                                                   }}),
                         [](const testing::TestParamInfo<HolderRow>& info) { return std::string(info.param.what); });

TEST_F(ExclusiveUse, LiveLockFileIsLeftAlone) {
  HoldingChild holder([] {});
  const std::string lock = LockFileOf(pty.Device());
  WriteLockFile(lock, holder.Pid());
  EXPECT_EQ(OpenPort("COM4"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::stoi(ReadFile(lock)), holder.Pid());
}

TEST_F(ExclusiveUse, StaleLockFileIsReplaced) {
  const std::string lock = LockFileOf(pty.Device());
  WriteLockFile(lock, DeadPid());
  HANDLE port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(std::stoi(ReadFile(lock)), getpid());
  CloseHandle(port);
  EXPECT_FALSE(Exists(lock));
}

// An empty lock file may be one being written, or the remains of a program
// that died between creating and writing it: it never holds the port, and
// it is replaced once it can no longer be being written.
TEST_F(ExclusiveUse, EmptyLockFileNeverHoldsThePort) {
  const std::string lock = LockFileOf(pty.Device());
  std::ofstream(lock).close();
  HANDLE port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(ReadFile(lock), "") << "a file that may be being written was replaced";
  CloseHandle(port);
  EXPECT_TRUE(Exists(lock));

  const timespec long_ago[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, lock.c_str(), long_ago, 0), 0);
  port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(std::stoi(ReadFile(lock)), getpid());
  CloseHandle(port);
}

// Root opens through TIOCEXCL; an ordinary user is refused at open.
TEST_F(ExclusiveUse, TiocexclOfAnotherIsHonouredForAnOrdinaryUser) {
  ASSERT_EQ(fchmod(pty.SlaveFd(), 0666), 0);
  ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCEXCL), 0);
  const int result = RunAsNobody([] {
    if (OpenPort("COM4") != INVALID_HANDLE_VALUE) return 1;
    return GetLastError() == ERROR_SHARING_VIOLATION ? 0 : 2;
  });
  ioctl(pty.SlaveFd(), TIOCNXCL);
  if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot become nobody here";
  EXPECT_EQ(result, 0) << "1: opened, 2: another error";
}

// The window may end with its port still held, leaving the release to the
// end of the process: no lock file may outlive it, nor TIOCEXCL, which
// stays on the terminal while another process (here the test) keeps it open.
TEST_F(ExclusiveUse, APortHeldAtExitIsGivenBackWhole) {
  const std::string lock = LockFileOf(pty.Device());
  const pid_t child = fork();
  if (child == 0) {
    HANDLE port = OpenPort("COM4");
    std::exit(port != INVALID_HANDLE_VALUE && Exists(lock) ? 0 : 1);  // no CloseHandle
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not hold the port";
  EXPECT_FALSE(Exists(lock));
  int exclusive = 1;
  ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "TIOCEXCL outlived the process";
}

TEST_F(ExclusiveUse, WhileWeHoldThePortNobodyElseGetsIt) {
  // Opened before the port is held: TIOCEXCL then keeps an ordinary user
  // (this test, unless it is root) from opening it again.
  const std::string device = pty.Device();
  const int before = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(before, 0);
  HANDLE port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);

  EXPECT_EQ(OpenPort("COM4"), INVALID_HANDLE_VALUE) << "not even a second handle of ours";
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  EXPECT_EQ(RunInChild([&] { return flock(before, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1; }), 0)
      << "flock is held";

  const std::string lock = LockFileOf(device);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(ReadFile(lock), expected) << "an HDB lock file with our pid";

  int exclusive = 0;
  ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1) << "TIOCEXCL is set";
  // Root passes TIOCEXCL by; anyone else is refused at open.
  ASSERT_EQ(fchmod(pty.SlaveFd(), 0666), 0);
  const auto refused = [&] {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return fd < 0 && errno == EBUSY ? 0 : 1;
  };
  const int opened = geteuid() == 0 ? RunAsNobody(refused) : RunInChild(refused);
  if (opened != kCannotDropPrivileges) {
    EXPECT_EQ(opened, 0) << "an ordinary user opened it";
  }

  CloseHandle(port);
  EXPECT_FALSE(Exists(lock));
  ASSERT_EQ(ioctl(pty.SlaveFd(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  EXPECT_EQ(RunInChild([&] { return flock(before, LOCK_EX | LOCK_NB) == 0 ? 0 : 1; }), 0) << "flock is given back";
  close(before);
}

// The serial programs of Debian, really running on the port.
struct PeerRow {
  const char* program;
  std::vector<std::string> (*command)(const std::string& device);
  // Whether the program holds the port yet.
  bool (*holds)(PeerProgram& peer, const std::string& device);
  // What it says when the port is locked (the peer runs in the C locale):
  // one of these, as root passes TIOCEXCL by and then meets the lock.
  std::vector<std::string> refusals;
};

std::ostream& operator<<(std::ostream& out, const PeerRow& row) { return out << row.program; }

class RealPeers : public ExclusiveUse, public testing::WithParamInterface<PeerRow> {
 protected:
  void SetUp() override {
    if (!PeerProgram::Installed(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
  }
};

TEST_P(RealPeers, HoldingThePortMakesItBusy) {
  PeerProgram peer(GetParam().command(pty.Device()));
  ASSERT_TRUE(GetParam().holds(peer, pty.Device())) << peer.Output();
  EXPECT_EQ(OpenPort("COM4"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
}

TEST_P(RealPeers, AreRefusedThePortWeHold) {
  HANDLE port = OpenPort("COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  PeerProgram peer(GetParam().command(pty.Device()));
  const std::optional<int> status = peer.WaitForExit(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value()) << "still running: it took the port\n" << peer.Output();
  EXPECT_NE(*status, 0) << peer.Output();
  const std::vector<std::string>& refusals = GetParam().refusals;
  EXPECT_TRUE(std::any_of(refusals.begin(), refusals.end(), [&](const std::string& refusal) {
    return peer.Output().find(refusal) != std::string::npos;
  })) << peer.Output();
  CloseHandle(port);
}

INSTANTIATE_TEST_SUITE_P(Debian, RealPeers,
                         testing::Values(PeerRow{"picocom",
                                                 [](const std::string& device) {
                                                   return std::vector<std::string>{"picocom", device};
                                                 },
                                                 [](PeerProgram& peer, const std::string&) {
                                                   // Printed once its flock is taken.
                                                   return peer.WaitForOutput("Terminal ready",
                                                                             std::chrono::seconds(10));
                                                 },
                                                 {"cannot lock", "Device or resource busy"}},
                                         PeerRow{"minicom",
                                                 [](const std::string& device) {
                                                   return std::vector<std::string>{"minicom", "-D", device};
                                                 },
                                                 [](PeerProgram& peer, const std::string& device) {
                                                   const auto end =
                                                       std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                                   while (!Exists(LockFileOf(device))) {
                                                     if (std::chrono::steady_clock::now() > end ||
                                                         peer.WaitForExit(std::chrono::milliseconds(20)))
                                                       return false;
                                                   }
                                                   return true;
                                                 },
                                                 {"is locked"}}),
                         [](const testing::TestParamInfo<PeerRow>& info) { return std::string(info.param.program); });

}  // namespace
