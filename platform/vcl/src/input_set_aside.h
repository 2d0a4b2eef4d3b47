// While a handler waits and the window is served: the operator's input is
// set aside, so that no other handler runs inside the one that waits, and
// given back to the loop once the wait is over (a wait served in many turns
// takes it again at each), as a blocked window takes its queued input
// afterwards. A request to close the window is not input,
// and closes it at once; what was set aside then goes with the window.
//
// A screen reader has its keys during a wait as when the window is idle:
// Qt's accessibility bridge takes each key from a filter of the application
// of its own, asks the screen reader, and gives the key back only if the
// screen reader let it through. Filters run last-installed first, so ours
// is installed once, before the bridge joins (PlaceInputFilter at the
// start), and only sets input aside while a wait lasts: it sees what the
// bridge gave back, never what the screen reader kept.
#pragma once

namespace vcl {

// Installs the application's filter once; needs the Qt application. A wait
// installs it too when nothing did before (a test's own application).
void PlaceInputFilter();

class InputSetAside {
 public:
  InputSetAside();
  ~InputSetAside();
  InputSetAside(const InputSetAside&) = delete;
  InputSetAside& operator=(const InputSetAside&) = delete;
};

}  // namespace vcl
