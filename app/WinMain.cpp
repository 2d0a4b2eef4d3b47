#include "serial/program_name.h"
#include "ui/TestRS.h"
#include "vcl/vcl.h"
#include "win32/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  win32::SetProgramName(kProgramName);
  try {
    Application->Initialize();
    Application->CreateForm(&TestRS232);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(exception);
  }
  return 0;
}
