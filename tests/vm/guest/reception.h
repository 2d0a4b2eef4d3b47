// A reception as "RECEPTEUR" makes it, on a guest's port, while the host
// acts at the line's far end: through the window's own line session (its
// block, mask and time-outs, the line errors counted around the read), and
// what the operator would be told.
#pragma once

#include <functional>
#include <string>

#include "win32/win32.h"

namespace guest {

struct Reception {
  bool opened = false;            // "OK" opened and set up the port
  std::string frame;              // the bytes read
  win32::LineErrorCounts errors;  // counted during the read
  std::string words;              // what the operator is told of them
};

// "OK" on port_name at the window's first settings, then one reception;
// far_end runs on a thread of its own while the read waits its 5 s.
Reception ReceiveWhile(const char* port_name, const std::function<void()>& far_end);

}  // namespace guest
