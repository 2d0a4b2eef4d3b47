// The program starts in WinMain, as on Windows. No argument is read or
// passed on: the program takes no command line.
#include "win32/win32.h"

// The start of the program's image, which is what an instance handle is.
extern "C" char __executable_start;

int main(int, char**) {
  static char empty_command_line[] = "";
  return WinMain(&__executable_start, nullptr, empty_command_line, SW_SHOWNORMAL);
}
