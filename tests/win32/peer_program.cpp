/*
 * Runs a program in a forked child on a pseudo-terminal and gathers all it writes there in
 * output_, read from the master side. Both waits are polling loops that empty the terminal through
 * Drain between two looks: one searches output_ for a text, the other asks waitpid for the child's
 * end. The status is kept in status_ once the child is reaped, so asking again, as the destructor
 * does, never waits for a pid that is gone.
 */
#include "tests/win32/peer_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

PeerProgram::PeerProgram(const std::vector<std::string>& argv) {
  winsize size{24, 80, 0, 0};
  int terminal_slave = -1;
  if (openpty(&terminal_, &terminal_slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // Only a session leader without a controlling terminal can take one, so setsid comes before
    // TIOCSCTTY.
    setsid();
    ioctl(terminal_slave, TIOCSCTTY, 0);
    dup2(terminal_slave, 0);
    dup2(terminal_slave, 1);
    dup2(terminal_slave, 2);
    // Descriptors of the test (ports, far ends) are not the peer's.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    setenv("TERM", "xterm", 1);
    // What it says is read by the test: in its own words, untranslated.
    setenv("LC_ALL", "C", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails; _exit skips the exit handlers and buffers copied from the
    // test process. 127 is what a shell gives for a command not found.
    _exit(127);
  }
  close(terminal_slave);
  // Drain reads until read fails, which on a blocking descriptor would hang once the output is
  // used up.
  fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
}

PeerProgram::~PeerProgram() {
  if (!WaitForExit(std::chrono::milliseconds(0))) {
    // minicom takes seconds over SIGTERM; what it leaves is a stale lock.
    kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::milliseconds(300))) {
      kill(pid_, SIGKILL);
      WaitForExit(std::chrono::seconds(3));
    }
  }
  close(terminal_);
}

bool PeerProgram::Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    const size_t end = directories.find(':', start);
    const std::string directory = directories.substr(start, end - start);
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

void PeerProgram::Drain(int timeout_ms) {
  pollfd entry{terminal_, POLLIN, 0};
  if (poll(&entry, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  ssize_t got;
  while ((got = read(terminal_, chunk, sizeof chunk)) > 0) output_.append(chunk, static_cast<size_t>(got));
}

bool PeerProgram::WaitForOutput(const std::string& text, std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // WaitForExit has drained the terminal by then, so a text written just before the end still
    // counts.
    if (WaitForExit(std::chrono::milliseconds(0))) {
      Drain(0);
      return output_.find(text) != std::string::npos;
    }
    Drain(20);
  }
  return true;
}

std::optional<int> PeerProgram::WaitForExit(std::chrono::milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (!status_) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      // Death by a signal is told as a shell tells it: SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      Drain(0);  // its last words
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    // The screen is read meanwhile, so that the program never blocks on it.
    Drain(20);
  }
  return status_;
}
