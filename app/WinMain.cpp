/*
 * Sets the program's name and the message for a missing display before the toolkit starts, then
 * creates the main window and runs its loop. An Exception from those steps is shown, and the exit
 * code stays 0.
 */
#include "port_map/program_name.h"
#include "ui/TestRS.h"
#include "vcl/vcl.h"
#include "devices/devices.h"
#include "win32/win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  win32::SetProgramName(kProgramName);
  Application->SetNoDisplayMessage(AnsiString(kProgramName) +
                                   " : c'est un programme à fenêtre, il lui faut une session de bureau ou un affichage "
                                   "(DISPLAY, WAYLAND_DISPLAY), et aucun n'a pu être joint."_ansi);
  try {
    Application->Initialize();
    Application->CreateForm(&TestRS232);
    Application->Run();
  } catch (Exception& exception) {
    Application->ShowException(exception);
  }
  return 0;
}
