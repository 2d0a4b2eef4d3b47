// While the program waits inside a handler and serves the window meanwhile,
// no other handler may run: an event that comes then (an assistive tool's
// action, a change it makes) waits, as the operator's input does, and is
// dispatched once the loop is back.
#pragma once

#include <functional>

class QObject;

namespace vcl {

class HandlerHold {
 public:
  HandlerHold();
  ~HandlerHold();
  HandlerHold(const HandlerHold&) = delete;
  HandlerHold& operator=(const HandlerHold&) = delete;
};

bool HandlersHeld();

// Keeps a dispatch for when the last hold is over; dropped if `context`
// is destroyed first.
void DispatchLater(QObject* context, std::function<void()> dispatch);

}  // namespace vcl
