// Work put off for the GUI thread, as the library's TThread puts it off:
// what the window says of a line that keeps changing waits for its second.
#pragma once

#include <functional>

class TThread {
 public:
  // Runs method on the GUI thread, inside the guard, from its event loop
  // and delay_ms later at the soonest; from any thread, never waiting for
  // it; nothing once the application has ended. thread may be nullptr.
  static void ForceQueue(TThread* thread, const std::function<void()>& method, int delay_ms = 0);
};
