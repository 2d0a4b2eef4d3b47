// The window's side of every wait of the line (port_map/served_wait.h): the
// busy cursor, the window painting and answering the screen reader while
// the operator's input waits, and given up once the window has closed, by
// the operator or a request to end. The form's line session is given one.
#pragma once

#include "port_map/served_wait.h"

class WindowWait final : public ServedWait {
 public:
  // On a thread of its own, under the busy cursor (Application->WaitFor).
  void During(const std::function<void()>& call) override;
  // Under the busy cursor, which the handler puts back once it is done.
  bool Serve() override;
  bool GivenUp() const override;
  // Queued for the window's thread (Application->Queue).
  void Tell(std::function<void()> what) override;
};
