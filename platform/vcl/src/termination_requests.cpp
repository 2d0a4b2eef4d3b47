#include "termination_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vcl {
namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t request_pipe = -1;  // the write end, for the handler
int read_end = -1;
struct sigaction previous[sizeof kRequests / sizeof kRequests[0]];

// Only async-signal-safe calls here. A full pipe already says it.
void OnRequest(int) {
  const int saved = errno;
  const char byte = 1;
  if (request_pipe >= 0) {
    const ssize_t written = write(request_pipe, &byte, 1);
    static_cast<void>(written);
  }
  errno = saved;
}

}  // namespace

int WatchTerminationRequests() {
  if (read_end >= 0) return read_end;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  read_end = ends[0];
  request_pipe = ends[1];
  struct sigaction action {};
  action.sa_handler = OnRequest;
  sigemptyset(&action.sa_mask);
  // SA_RESTART: a read or write of the port in progress goes on; a wait
  // that serves the window ends at once, a read within its time-out.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < sizeof kRequests / sizeof kRequests[0]; ++i) sigaction(kRequests[i], &action, &previous[i]);
  return read_end;
}

void StopWatchingTerminationRequests() {
  if (read_end < 0) return;
  for (size_t i = 0; i < sizeof kRequests / sizeof kRequests[0]; ++i) sigaction(kRequests[i], &previous[i], nullptr);
  const int write_end = request_pipe;
  request_pipe = -1;
  close(write_end);
  close(read_end);
  read_end = -1;
}

}  // namespace vcl
