// "OK" refused for access tells what helps: joining the device's group,
// or, for an account that has joined it since this session began, a new
// session. The test runs itself again as "nobody" (whose primary group in
// the database is nogroup) with a session group of its choosing, against
// a pseudo-terminal that root gives to a group: nogroup, dialout, or one
// made for the test with nobody as a member, as adduser would.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/child_process.h"
#include "tests/system/window_fixture.h"

namespace {

constexpr gid_t kDaemonGroup = 1;  // a session group that nobody's database entry lacks

struct SessionGroups {
  const char* name;
  const char* device_group;  // owner of the device (nullptr: a group made here), mode 0660 or 0600
  mode_t mode;
  bool says_new_session;  // else: join the group
};

void PrintTo(const SessionGroups& row, std::ostream* out) { *out << row.name; }

struct NobodyInTheSessionGroup {
  NobodyInTheSessionGroup() {
    const char* session = std::getenv("TESTRS232_SESSION_GID");
    if (session == nullptr) return;
    const gid_t gid = static_cast<gid_t>(std::strtoul(session, nullptr, 10));
    if (!BecomeNobody(gid)) _exit(kCannotDropPrivileges);
  }
} nobody_in_the_session_group;

class AccessTest : public WindowTest, public ::testing::WithParamInterface<SessionGroups> {};

TEST_P(AccessTest, TheMessageSaysWhatGivesAccess) {
  const SessionGroups& row = GetParam();
  if (const char* device = std::getenv("TESTRS232_ACCESS_DEVICE")) {
    const std::string device_group = std::getenv("TESTRS232_DEVICE_GROUP");
    ports.Map(1, device);
    const std::string message = OpenRefused();
    EXPECT_NE(message.find("accès refusé"), std::string::npos) << message;
    const std::string group = "« " + device_group + " »";
    EXPECT_EQ(message.find("déjà partie du groupe " + group) != std::string::npos, row.says_new_session) << message;
    EXPECT_EQ(message.find("newgrp " + device_group) != std::string::npos, row.says_new_session) << message;
    EXPECT_EQ(message.find("sudo adduser $USER dialout") != std::string::npos, !row.says_new_session) << message;
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a device to a group and to run as nobody";
  const std::string device_group =
      row.device_group != nullptr ? row.device_group : "trs232-essai-" + std::to_string(getpid());
  struct MadeGroup {
    std::string name;
    ~MadeGroup() {
      if (!name.empty() && std::system(("groupdel " + name).c_str()) != 0) ADD_FAILURE() << "groupdel " << name;
    }
  } made;
  if (row.device_group == nullptr) {
    if (std::system(("groupadd -U nobody " + device_group + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "groupadd could not make a group with nobody in it";
    made.name = device_group;
  }
  const struct group* owner = getgrnam(device_group.c_str());
  if (owner == nullptr) GTEST_SKIP() << "no group " << device_group;
  PtyPort com1(ports, 1);
  ASSERT_EQ(chown(com1.Device().c_str(), 0, owner->gr_gid), 0);
  ASSERT_EQ(chmod(com1.Device().c_str(), row.mode), 0);
  const std::string filter = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                             std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string command = "TESTRS232_SESSION_GID=" + std::to_string(kDaemonGroup) +
                              " TESTRS232_DEVICE_GROUP=" + device_group + " TESTRS232_ACCESS_DEVICE=" + com1.Device() +
                              " /proc/" + std::to_string(getpid()) + "/exe --gtest_filter=" + filter;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as nobody: status " << status;
}

INSTANTIATE_TEST_SUITE_P(Groups, AccessTest,
                         ::testing::Values(SessionGroups{"JoinedSinceTheLogin", "nogroup", 0660, true},
                                           SessionGroups{"AddedAsAMemberSinceTheLogin", nullptr, 0660, true},
                                           SessionGroups{"NotAMember", "dialout", 0660, false},
                                           SessionGroups{"TheGroupMayNotUseIt", "nogroup", 0600, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
