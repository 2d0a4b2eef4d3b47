// SetCommMask, GetCommMask and WaitCommEvent: the modem lines' changes,
// waited for in the driver (TIOCMIWAIT) and counted by it (TIOCGICOUNT).
#include <linux/serial.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "last_error.h"
#include "serial_port.h"
#include "win32/modem_lines.h"

namespace win32 {
namespace {

// TIOCMIWAIT ends only with a change or a signal. The signal's handler
// does nothing; installed without SA_RESTART, it makes the wait return.
int WakeSignal() { return SIGRTMIN + 6; }

void Woken(int) {}

void InstallWakeHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = Woken;
    sigemptyset(&action.sa_mask);
    sigaction(WakeSignal(), &action, nullptr);
  });
}

int KernelLines(DWORD mask) {
  int lines = 0;
  for (const ModemLine& line : kModemLines)
    if ((mask & line.event) != 0) lines |= line.kernel_bit;
  return lines;
}

DWORD EventsBetween(const serial_icounter_struct& before, const serial_icounter_struct& after, DWORD mask) {
  DWORD events = 0;
  for (const ModemLine& line : kModemLines)
    if ((mask & line.event) != 0 && before.*line.kernel_count != after.*line.kernel_count) events |= line.event;
  return events;
}

bool ReadCounters(int fd, serial_icounter_struct& counters) { return ioctl(fd, TIOCGICOUNT, &counters) == 0; }

}  // namespace

void EndCommWait(CommEvents& events, std::unique_lock<std::mutex>& held, bool closing) {
  if (closing) events.closing = true;
  else ++events.mask_changes;
  // The waiter may be between its last look at the flags and the wait
  // itself, where a signal is lost: it is sent again until the waiter has
  // left.
  while (events.waiter && !pthread_equal(*events.waiter, pthread_self())) {
    pthread_kill(*events.waiter, WakeSignal());
    events.left.wait_for(held, std::chrono::milliseconds(1));
  }
}

}  // namespace win32

BOOL WINAPI SetCommMask(HANDLE hFile, DWORD dwEvtMask) {
  const win32::PortInUse port(hFile);
  if (!port) return FALSE;
  win32::CommEvents& events = port->events;
  std::unique_lock<std::mutex> held(events.lock);
  events.mask = dwEvtMask;
  // Changes count from here: none before the mask ends the next wait.
  events.seen_counted = win32::ReadCounters(port->fd, events.seen);
  win32::EndCommWait(events, held, false);
  return TRUE;
}

BOOL WINAPI GetCommMask(HANDLE hFile, LPDWORD lpEvtMask) {
  const win32::PortInUse port(hFile);
  if (!port) return FALSE;
  if (lpEvtMask == nullptr) return win32::FailWithErrno(EINVAL);
  const std::lock_guard<std::mutex> held(port->events.lock);
  *lpEvtMask = port->events.mask;
  return TRUE;
}

BOOL WINAPI WaitCommEvent(HANDLE hFile, LPDWORD lpEvtMask, OVERLAPPED* lpOverlapped) {
  if (lpEvtMask != nullptr) *lpEvtMask = 0;
  const win32::PortInUse port(hFile);
  if (!port) return FALSE;
  if (lpEvtMask == nullptr || lpOverlapped != nullptr) return win32::FailWithErrno(EINVAL);
  win32::CommEvents& events = port->events;
  std::unique_lock<std::mutex> held(events.lock);
  const DWORD mask = events.mask & win32::kModemLineEvents;
  if (mask == 0 || events.waiter) return win32::FailWithErrno(EINVAL);
  if (events.closing) return win32::FailWithCode(ERROR_OPERATION_ABORTED);
  win32::InstallWakeHandler();
  events.waiter = pthread_self();
  const unsigned mask_changes = events.mask_changes;
  const int lines = win32::KernelLines(mask);

  BOOL result = FALSE;
  for (;;) {
    if (events.closing) {
      result = win32::FailWithCode(ERROR_OPERATION_ABORTED);
      break;
    }
    if (events.mask_changes != mask_changes) {
      result = TRUE;
      break;
    }
    serial_icounter_struct now{};
    const bool counted = win32::ReadCounters(port->fd, now);
    if (counted && events.seen_counted) {
      const DWORD seen = win32::EventsBetween(events.seen, now, mask);
      if (seen != 0) {
        events.seen = now;
        *lpEvtMask = seen;
        result = TRUE;
        break;
      }
    } else if (counted) {
      events.seen = now;
      events.seen_counted = true;
    }
    held.unlock();
    const int waited = ioctl(port->fd, TIOCMIWAIT, lines);
    const int error = errno;
    held.lock();
    // A driver without counters says nothing of which line changed: every
    // line followed may have.
    if (waited == 0 && !events.seen_counted && events.mask_changes == mask_changes && !events.closing) {
      *lpEvtMask = mask;
      result = TRUE;
      break;
    }
    if (waited != 0 && error != EINTR) {
      result = win32::FailWithErrno(error, win32::Step::modem_lines);
      break;
    }
  }
  events.waiter.reset();
  events.left.notify_all();
  return result;
}
