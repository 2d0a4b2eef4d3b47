#include "vcl/vcl.h"
#include "win32/win32.h"
#include "ui/TestRS.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    Application->CreateForm(&TestRS232);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(exception);
  }
  return 0;
}
