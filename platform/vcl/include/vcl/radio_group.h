// A frame with a caption and one column of radio buttons, one per item.
// OnClick comes when the operator selects an item (mouse or keyboard), the
// item already selected included, and when an item is checked from outside
// the program (an assistive tool's "Toggle").
#pragma once

#include <memory>

#include "vcl/control.h"
#include "vcl/strings.h"

class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TComponent* Owner);
  static const char* KindName() { return "TRadioGroup"; }
  const char* Kind() const override { return KindName(); }
  AnsiString GetText() const override { return Caption(); }
  ~TRadioGroup() override;
  AnsiString Caption() const;
  void SetCaption(const AnsiString& caption);
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int ItemIndex() const;
  void SetItemIndex(int index);  // -1 (or no such item) clears the selection
  TNotifyEvent OnClick;

 protected:
  std::vector<QWidget*> FocusWidgets() const override;  // its buttons

 private:
  friend struct vcl::WidgetAccess;
  QWidget* ItemWidget(int index) const;  // the radio button of an item; nullptr when none
  void Rebuild();
  struct Selection;  // the Qt group that keeps one button checked, and the item chosen
  std::unique_ptr<Selection> selection_;
  TStrings items_;
};
