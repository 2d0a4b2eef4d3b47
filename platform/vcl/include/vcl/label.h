// A label is as large as its caption in its font: SetBounds places it, its
// caption and font size it.
#pragma once

#include "vcl/control.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner);
  static const char* KindName() { return "TLabel"; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
};
