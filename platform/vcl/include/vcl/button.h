// A push button.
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
