// What a port keeps for WaitCommEvent: the mask, the line counters that
// the next wait counts changes from, and the one thread waiting, which
// SetCommMask and CloseHandle end.
#pragma once

#include <linux/serial.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "win32/win32.h"

namespace win32 {

struct CommEvents {
  std::mutex lock;
  std::condition_variable left;     // the waiter has left WaitCommEvent
  DWORD mask = 0;                   // SetCommMask's, as given
  bool seen_counted = false;        // seen holds the driver's counters
  serial_icounter_struct seen{};    // as they were at the mask or the last event
  std::optional<pthread_t> waiter;  // the thread in WaitCommEvent
  unsigned mask_changes = 0;        // a change ends the wait with no event
  bool closing = false;             // CloseHandle ends the wait with a failure
};

// Ends the wait in progress, if any, and returns once its thread has left
// it: for CloseHandle (closing) or a new mask. Called with events.lock held.
void EndCommWait(CommEvents& events, std::unique_lock<std::mutex>& held, bool closing);

}  // namespace win32
