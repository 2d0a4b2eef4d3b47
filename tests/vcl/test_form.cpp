/*
 * Handlers count their calls for the tests to read, and a table ties the names of controls and
 * handlers to the members of the form.
 */
#include "tests/vcl/test_form.h"

void TTestForm::PressClick(TObject*) {
  ++press_clicks;
  // Counted first, so that a call whose on_press throws still counts.
  if (on_press) on_press();
}
void TTestForm::TickClick(TObject*) { ++tick_clicks; }
void TTestForm::ChoiceChange(TObject*) {
  ++choice_changes;
  choice_indexes.push_back(Choice->ItemIndex());
}
void TTestForm::GroupClick(TObject*) { ++group_clicks; }

TPublished TTestForm::PublishedAs(const char* class_name) {
  return TPublished(class_name)
      .Field("Title", &TTestForm::Title)
      .Field("Entry", &TTestForm::Entry)
      .Field("Press", &TTestForm::Press)
      .Field("Tick", &TTestForm::Tick)
      .Field("Choice", &TTestForm::Choice)
      .Field("Group", &TTestForm::Group)
      .Method("PressClick", &TTestForm::PressClick)
      .Method("TickClick", &TTestForm::TickClick)
      .Method("ChoiceChange", &TTestForm::ChoiceChange)
      .Method("GroupClick", &TTestForm::GroupClick);
}

const TPublished& TTestForm::Published() {
  // Built once, at the first call; the reference stays good afterwards.
  static const TPublished published = PublishedAs("TTestForm");
  return published;
}
