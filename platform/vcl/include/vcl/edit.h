// A single-line edit that the operator can type into.
#pragma once

#include "vcl/control.h"

class TEdit : public TControl {
 public:
  explicit TEdit(TComponent* Owner);
  static const char* KindName() { return "TEdit"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Text(); }
  // Throws EEncodingError when the edit holds a character that code page
  // 1252 cannot carry (the operator can type anything).
  AnsiString Text() const;
  void SetText(const AnsiString& text);

 protected:
  void ColorChanged() override;  // the field that the operator types into
};
