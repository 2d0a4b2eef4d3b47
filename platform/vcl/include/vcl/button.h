// A push button.
#pragma once

#include "vcl/control.h"

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);
  static const char* KindName() { return "TButton"; }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TNotifyEvent OnClick;
};
