// The tests run in an environment of their own whatever desktop started
// them (tests/support/own_environment.cpp); ctest also runs this file's
// case under a desktop's variables (win32.OwnEnvironmentUnderADesktop).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(OwnEnvironment, NoDesktopReachesTheTests) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_SESSION_TYPE", "QT_ACCESSIBILITY",
                           "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_SCALE_FACTOR"})
    EXPECT_EQ(std::getenv(name), nullptr) << name << "=" << std::getenv(name);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  EXPECT_STREQ(platform, "offscreen");
  const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(bus.find("no-session-bus"), bus.size() - std::string("no-session-bus").size()) << bus;

  // A home of the process's own, only its owner's, and its runtime folder.
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(home.find("testrs232-home-"), home.rfind('/') + 1) << home;
  struct stat status {};
  ASSERT_EQ(stat(home.c_str(), &status), 0) << home;
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), home + "/runtime");
}

}  // namespace
