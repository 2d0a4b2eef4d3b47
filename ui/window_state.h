// What the window keeps between two clicks: the line settings that the next
// "OK" applies, and the line session, which holds the port with the
// settings applied and the last frame received, and serves the window
// through wait whenever it waits; and what it says of the lines' changes.
// The form owns one; its handlers pass it on.
#pragma once

#include <memory>

#include "line/line_session.h"
#include "line/line_settings.h"
#include "line/modem_line_words.h"
#include "ui/window_wait.h"

class WindowLines;

struct WindowState {
  WindowState();
  ~WindowState();
  LineSettings settings;
  WindowWait wait;
  // Before the line, so that they outlive the line's watcher, which tells
  // lines_listener until the line has ended.
  std::unique_ptr<WindowLines> lines_listener;
  LineChangeSpeech line_speech;
  bool line_speech_queued = false;  // a flush of held changes is on its way
  LineSession line{wait};
};
