// The window as a benchmark starts it: shown, its messages printed rather
// than boxed, so that a run goes on by itself and its log says what it met.
#pragma once

#include <cstdio>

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
