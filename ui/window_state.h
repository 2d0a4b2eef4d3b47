// What the window keeps between two clicks: the line settings that the next
// "OK" applies, and the line session, which holds the port with the
// settings applied and the last frame received. The form owns one; its
// handlers pass it on.
#pragma once

#include "line/line_session.h"
#include "line/line_settings.h"

struct WindowState {
  LineSettings settings;
  LineSession line;
};
