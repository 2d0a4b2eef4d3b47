// The base of every exception the library raises or shows.
#pragma once

#include "vcl/ansi_string.h"
#include "vcl/object.h"

class Exception : public TObject {
 public:
  explicit Exception(const AnsiString& Msg) : Message(Msg) {}
  AnsiString Message;
};
