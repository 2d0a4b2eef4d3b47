// Style csDropDown: a text field the operator can type into, above a list.
// OnChange comes once for each pick from the list and once for each edit of
// the text; after an edit ItemIndex is the index of the item whose text
// equals the typed text, ignoring case, or -1.
#pragma once

#include <vector>

#include "vcl/control.h"
#include "vcl/strings.h"

class TComboBox : public TControl {
 public:
  explicit TComboBox(TComponent* Owner);
  static const char* KindName() { return "TComboBox"; }
  ~TComboBox() override;
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);  // -1 (or no such item) clears the selection and the text
  AnsiString Text() const;       // throws EEncodingError as TEdit::Text
  void SetText(const AnsiString& text);
  // A text shown over an item of the list, which a screen reader also reads
  // as the item's description; it stays with the item's index.
  void SetItemHint(int index, const AnsiString& hint);  // no such item: nothing
  AnsiString ItemHint(int index) const;
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  TNotifyEvent OnChange;

 private:
  void Rebuild();
  void ShowItemHint(int index);
  TStrings items_;
  std::vector<AnsiString> item_hints_;
  int item_index_ = -1;
  int item_height_ = 13;
};
