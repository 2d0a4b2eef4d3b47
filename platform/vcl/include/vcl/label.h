// A label is as large as its caption in its font: SetBounds places it, its
// caption and font size it.
#pragma once

#include "vcl/control.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* Owner);
  static const char* KindName() { return "TLabel"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Caption(); }
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);

 protected:
  void AdjustSize() override;  // to what its caption needs, in its font
};
