// A push button: OnClick on a click, on Space or Enter (keypad Enter too)
// while it has the focus, and on an assistive tool's "Press".
#pragma once

#include "vcl/control.h"

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);
  static const char* KindName() { return "TButton"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Caption(); }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TNotifyEvent OnClick;
};
