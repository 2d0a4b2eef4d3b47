// While the program waits inside a handler and serves the window meanwhile,
// no other handler may run: an event that comes then (an assistive tool's
// action, a change it makes) is dropped, as a click on a busy window is.
#pragma once

namespace vcl {

class HandlerHold {
 public:
  HandlerHold();
  ~HandlerHold();
  HandlerHold(const HandlerHold&) = delete;
  HandlerHold& operator=(const HandlerHold&) = delete;
};

bool HandlersHeld();

}  // namespace vcl
