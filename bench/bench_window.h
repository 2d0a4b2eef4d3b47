// The window as a benchmark starts it: shown, its messages printed rather
// than boxed, so that a run goes on by itself and its log says what it met.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "devices/devices.h"
#include "port_map/program_name.h"
#include "ui/TestRS.h"
#include "vcl/testing.h"

inline TTestRS232* StartBenchWindow() {
  Application->Initialize();
  TTestRS232* form = nullptr;
  Application->CreateForm(&form);
  form->Show();
  SetMessageSink([](const AnsiString& message) { std::printf("message: %s\n", message.ToUtf8().c_str()); });
  return form;
}

// A pseudo-terminal mapped as COM1 in a configuration folder of the run's
// own, under TMPDIR, and the window's map named as its WinMain names it.
// The bench removes home at its end.
struct BenchPort {
  int far = -1;  // the line's other end
  std::filesystem::path home;
};

inline bool MapBenchPort(BenchPort& port) {
  int near = -1;
  char device[256];
  if (openpty(&port.far, &near, device, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return false;
  }
  close(near);
  port.home = std::filesystem::temp_directory_path() / ("testrs232-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(port.home / kProgramName / "ports");
  std::filesystem::create_symlink(device, port.home / kProgramName / "ports" / "COM1");
  setenv("XDG_CONFIG_HOME", port.home.c_str(), 1);
  win32::SetProgramName(kProgramName);
  return true;
}
