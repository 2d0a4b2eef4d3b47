// Work handed from another thread to the GUI thread, as the library's
// TThread hands it: the line session's watcher tells the window of a
// change this way, and never waits for the window.
#pragma once

#include <functional>

class TThread {
 public:
  // Runs method on the GUI thread, inside the guard, from its event loop
  // (at once when called there); nothing once the application has ended.
  // The caller does not wait for it. thread may be nullptr.
  static void Queue(TThread* thread, const std::function<void()>& method);
  // The same, always through the event loop, and delay_ms later at the
  // soonest.
  static void ForceQueue(TThread* thread, const std::function<void()>& method, int delay_ms = 0);
};
