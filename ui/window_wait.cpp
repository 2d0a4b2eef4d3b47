#include "ui/window_wait.h"

#include <utility>

#include "vcl/vcl.h"

void WindowWait::During(const std::function<void()>& call) {
  Screen->SetCursor(crHourGlass);
  Application->WaitFor(call);
}

bool WindowWait::Serve() {
  Screen->SetCursor(crHourGlass);
  Application->ProcessMessages();
  return !GivenUp();
}

// Not the window hidden: it is not shown yet while it loads.
bool WindowWait::GivenUp() const { return Application->Terminated(); }

void WindowWait::Tell(std::function<void()> what) { Application->Queue(std::move(what)); }
