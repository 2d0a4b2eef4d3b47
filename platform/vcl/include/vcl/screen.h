// The screen: the mouse cursor that the whole application shows.
#pragma once

// Cursors by number, as VCL numbers them.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

class TScreen {
 public:
  // crHourGlass over every window of the application while the program is
  // busy; crDefault gives each widget its own cursor back. Takes effect at
  // once, without an event being dispatched.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

 private:
  TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
