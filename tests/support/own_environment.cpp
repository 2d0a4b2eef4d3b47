// The tests' environment is their own, not the desktop's they were started
// from: what a session, a compositor, an accessibility setting or the
// account's own configuration would change is taken away before main().
// Compiled into every test program that links test_support, and into
// own-environment, which starts the suites that are not C++ programs the
// same way.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The desktop's own variables: its display servers, its session bus, its
// settings for Qt, GTK and the accessibility bus, its XDG folders.
bool IsTheDesktops(const std::string& name, bool keep_display) {
  static const char* const kNames[] = {"WAYLAND_DISPLAY",       "WAYLAND_SOCKET",        "DBUS_SESSION_BUS_ADDRESS",
                                       "DBUS_STARTER_ADDRESS",  "DBUS_STARTER_BUS_TYPE", "SESSION_MANAGER",
                                       "DESKTOP_SESSION",       "GTK_MODULES",           "NO_AT_BRIDGE",
                                       "ACCESSIBILITY_ENABLED", "GNOME_ACCESSIBILITY"};
  for (const char* known : kNames)
    if (name == known) return true;
  if (name == "DISPLAY" || name == "XAUTHORITY") return !keep_display;
  // QT_QPA_PLATFORM is the suite's: offscreen, or a harness's own X server.
  return StartsWith(name, "XDG_") || (StartsWith(name, "QT_") && name != "QT_QPA_PLATFORM");
}

std::string made_home;
pid_t made_by = 0;

void RemoveHome() {
  if (getpid() != made_by || made_home.empty()) return;  // a forked child's exit is not ours
  std::error_code ignored;
  std::filesystem::remove_all(made_home, ignored);
}

bool TakeOwnEnvironment() {
  // A harness that brings its own X server says so by asking for it.
  const char* platform = getenv("QT_QPA_PLATFORM");
  const bool keep_display = platform != nullptr && std::strcmp(platform, "xcb") == 0;
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    if (IsTheDesktops(name, keep_display)) names.push_back(name);
  }
  for (const std::string& name : names) unsetenv(name.c_str());
  if (platform == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);

  // A home of its own: the account's ~/.config/testrs232, its fonts'
  // settings, its Qt settings are never read nor written.
  std::string pattern = (std::filesystem::temp_directory_path() / "testrs232-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  made_home = pattern;
  made_by = getpid();
  atexit(RemoveHome);
  const std::string runtime = made_home + "/runtime";
  mkdir(runtime.c_str(), 0700);
  setenv("HOME", made_home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // No session bus: one autolaunched for an X display (dbus-x11) would
  // outlive the test. A test that needs one starts its own.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + made_home + "/no-session-bus").c_str(), 1);
  return true;
}

[[maybe_unused]] const bool taken = TakeOwnEnvironment();

}  // namespace
