// A check box with three states.
#pragma once

#include "vcl/control.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TComponent* Owner);
  static const char* KindName() { return "TCheckBox"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Caption(); }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TCheckBoxState State() const;
  void SetState(TCheckBoxState state);
  TNotifyEvent OnClick;
};
