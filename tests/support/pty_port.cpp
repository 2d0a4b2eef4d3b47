/*
 * Gives the test process a port map of its own and pseudo-terminals that stand in it as COM ports.
 * PortMap points XDG_CONFIG_HOME at a temporary directory for as long as it lives; a PtyPort opens
 * a pair and links its slave's path there, so the map comes first. Send and Receive work on the
 * non-blocking master and poll whenever it is not ready.
 */
#include "tests/support/pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "port_map/program_name.h"
#include "devices/devices.h"
#include "win32/win32.h"

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

std::string PortsDirectory(const std::string& config_home) { return config_home + "/" + kProgramName + "/ports"; }

}  // namespace

PortMap::PortMap() {
  // The map of the window and testrs232-ports, as their main()s name it.
  win32::SetProgramName(kProgramName);
  std::string name = (std::filesystem::temp_directory_path() / "testrs232-ports-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) Fail("mkdtemp");
  directory_ = name;
  // Readable by all: tests also open ports as an unprivileged user.
  chmod(name.c_str(), 0755);
  std::filesystem::create_directories(PortsDirectory(directory_));
  // The umask can narrow what create_directories makes, so both levels get their mode explicitly.
  std::filesystem::permissions(directory_ + "/" + kProgramName, std::filesystem::perms(0755));
  std::filesystem::permissions(PortsDirectory(directory_), std::filesystem::perms(0755));

  // The value is copied before setenv replaces it. The flag tells a variable set to "" from one
  // that was not set, so that the destructor restores either.
  if (const char* previous = std::getenv("XDG_CONFIG_HOME")) {
    previous_ = previous;
    had_previous_ = true;
  }
  setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
}

PortMap::~PortMap() {
  if (had_previous_) {
    setenv("XDG_CONFIG_HOME", previous_.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  // The overload with an error code does not throw for a file system error, which a destructor
  // must not let out.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string PortMap::Entry(unsigned number) const { return PortsDirectory(directory_) + "/" + win32::PortName(number); }

std::string LinkText(const std::string& link) {
  std::error_code error;
  const auto target = std::filesystem::read_symlink(link, error);
  return error ? std::string("(no link)") : target.string();
}

void PortMap::Map(unsigned number, const std::string& target) {
  // symlink refuses a path that exists, so an earlier entry goes first; Unmap accepts that there
  // is none.
  Unmap(number);
  if (symlink(target.c_str(), Entry(number).c_str()) != 0) Fail("symlink " + Entry(number));
}

void PortMap::Unmap(unsigned number) {
  if (unlink(Entry(number).c_str()) != 0 && errno != ENOENT) Fail("unlink " + Entry(number));
}

PtyPort::PtyPort(PortMap& map, unsigned number) : name_(win32::PortName(number)) {
  char slave_name[256];
  if (openpty(&master_, &slave_, slave_name, nullptr, nullptr) != 0) Fail("openpty");
  // A program started by exec must not inherit the pair: its copy of the master would keep the
  // line up after HangUp.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Raw at the far end too, so that bytes pass unchanged both ways.
  termios settings{};
  tcgetattr(master_, &settings);
  cfmakeraw(&settings);
  tcsetattr(slave_, TCSANOW, &settings);
  device_ = slave_name;
  map.Map(number, device_);
}

PtyPort::~PtyPort() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtyPort::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = write(master_, bytes.data() + sent, bytes.size() - sent);
    if (put > 0) {
      sent += static_cast<size_t>(put);
    } else if (put < 0 && errno == EAGAIN) {
      // The line is full: wait up to 100 ms for room, then try again. There is no overall limit,
      // so Send returns only once all bytes are written.
      pollfd entry{master_, POLLOUT, 0};
      poll(&entry, 1, 100);
    } else if (!(put < 0 && errno == EINTR)) {
      Fail("write to the far end");
    }
  }
}

std::string PtyPort::Receive(size_t count, std::chrono::milliseconds within) {
  std::string received;
  const auto end = std::chrono::steady_clock::now() + within;
  while (received.size() < count) {
    char chunk[256];
    // Never reads beyond count, so later bytes stay in the line for the next call: for 300 bytes,
    // at most 256 and then the rest.
    const size_t wanted = std::min(sizeof chunk, count - received.size());
    const ssize_t got = read(master_, chunk, wanted);
    if (got > 0) {
      received.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{master_, POLLIN, 0};
    // The cast to milliseconds cuts the fraction off; one more keeps poll from waking just before
    // the deadline. With 1.5 ms left, it waits up to 2.
    poll(&entry, 1, static_cast<int>(left.count()) + 1);
  }
  return received;
}

termios PtyPort::FarEndSettings() const {
  termios settings{};
  // On a master, tcgetattr reads the slave's settings.
  if (tcgetattr(master_ >= 0 ? master_ : slave_, &settings) != 0) Fail("tcgetattr");
  return settings;
}

void PtyPort::HangUp() {
  if (master_ >= 0) close(master_);
  // Marks the master as gone, so that neither a second call nor the destructor closes a descriptor
  // number that may by then belong to something else.
  master_ = -1;
}
