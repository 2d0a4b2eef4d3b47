// PID 1 of a test machine: mounts what the tests need, loads the modules
// listed in /etc/modules, runs the tests and powers off, giving the host
// their status first.
#include <fcntl.h>
#include <sys/klog.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/vm/guest/host.h"

namespace {

bool LoadModules(const char* listing) {
  std::ifstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string path;
    words >> path;
    std::string parameters;
    std::getline(words, parameters);
    if (path.empty()) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const long loaded = fd < 0 ? -1 : syscall(SYS_finit_module, fd, parameters.c_str(), 0);
    if (loaded != 0 && errno != EEXIST) {
      std::perror(path.c_str());
      return false;
    }
    if (fd >= 0) close(fd);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (getpid() != 1) {
    std::fprintf(stderr, "%s runs as PID 1 of a test machine (tests/vm/run_guest.py)\n", argv[0]);
    return 2;
  }
  mount("proc", "/proc", "proc", 0, nullptr);
  mount("sysfs", "/sys", "sysfs", 0, nullptr);
  mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
  mount("tmpfs", "/tmp", "tmpfs", 0, nullptr);
  // Only emergencies on the console, so that no kernel line cuts into a
  // request.
  klogctl(8, nullptr, 1);
  host::OpenChannel();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  int status = 1;
  if (LoadModules("/etc/modules")) {
    host::Tell("ready");
    // The console is a terminal, the log a file.
    GTEST_FLAG_SET(color, "no");
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::fflush(stdout);
  host::Tell("exit " + std::to_string(status));
  sync();
  reboot(RB_POWER_OFF);
  return status;
}
