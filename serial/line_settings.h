// The flow-control choices of the line settings (the settings themselves
// are the window's state: ui/window_state.h).
#pragma once

#include "win32/win32.h"

// The flow-control choices, in the order of the Conf_protocole group: the
// label that the settings show and what "OK" writes into the block.
struct FlowControl {
  const char* label;
  void (*write)(DCB& dcb);
};
// The choice at an index of the group; nullptr for none (-1: nothing selected).
const FlowControl* FlowControlAt(int index);
