// A program whose WinMain reports, by its exit code, what main() gave it.
#include <cstring>

#include "win32/win32.h"

extern "C" char __executable_start;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  if (hInstance != &__executable_start) return 1;
  if (hPrevInstance != nullptr) return 2;
  if (lpCmdLine == nullptr || std::strcmp(lpCmdLine, "") != 0) return 3;
  if (nCmdShow != SW_SHOWNORMAL) return 4;
  return 0;
}
