/*
 * Closes a non-null port handle, then assigns the window state fresh defaults.
 */
#include "ui/window_state.h"

WindowState State;

void WindowState::Reset() {
  if (Port_com != nullptr) CloseHandle(Port_com);
  *this = WindowState();
}
