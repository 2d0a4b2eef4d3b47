// A small form class for the library's tests: one control of each kind and
// a handler for each event, counting the calls.
#pragma once

#include <functional>

#include "vcl/vcl.h"

class TTestForm : public TForm {
 public:
  TLabel* Title = nullptr;
  TEdit* Entry = nullptr;
  TButton* Press = nullptr;
  TCheckBox* Tick = nullptr;
  TComboBox* Choice = nullptr;
  TRadioGroup* Group = nullptr;

  void PressClick(TObject* Sender);
  void TickClick(TObject* Sender);
  void ChoiceChange(TObject* Sender);
  void GroupClick(TObject* Sender);

  explicit TTestForm(TComponent* Owner) : TForm(Owner) {}

  // Counted calls, and what a handler does besides (throw, read a value).
  int press_clicks = 0, tick_clicks = 0, choice_changes = 0, group_clicks = 0;
  std::function<void()> on_press;
  std::vector<int> choice_indexes;  // Choice's ItemIndex at each change

  static const TPublished& Published();  // resource TTESTFORM
  // The same fields and handlers under another class name, for a
  // description stored under that name.
  static TPublished PublishedAs(const char* class_name);
};
