// Events come from the operator's actions and from outside the program (an
// assistive tool), never from code: each kind of control, set from code,
// acted on by the operator and by a screen reader's actions.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "tests/support/assistive_tool.h"
#include "tests/vcl/form_fixture.h"

namespace {

// How often each handler of the form has run. Comparing all four at once also shows that an action
// on one control raised nothing on another.
struct Counts {
  int press, tick, choice, group;
  bool operator==(const Counts& o) const {
    return press == o.press && tick == o.tick && choice == o.choice && group == o.group;
  }
};
// Lets googletest print the counts by name when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{press " << c.press << ", tick " << c.tick << ", choice " << c.choice << ", group " << c.group << "}";
}

// One row of the table: act runs on a newly loaded form, and expected is all that it may raise,
// not just the event of interest. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct EventCase {
  const char* name;
  std::function<void(TTestForm&)> act;
  Counts expected;
};

// googletest finds this by the type of its argument and prints the name, as a std::function has
// nothing readable to show.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

// The fixture brings the form and the interface adds the parameter, so that TEST_F and TEST_P can
// share one class. GetParam() has a value only in the TEST_P.
class Events : public TestFormFixture, public ::testing::WithParamInterface<EventCase> {
 protected:
  // Counts is filled by position, so this order must follow that of its fields.
  Counts Seen() const { return {form->press_clicks, form->tick_clicks, form->choice_changes, form->group_clicks}; }
};

// The fixture has already loaded and shown the form, so an event raised on the way would be in the
// counts by now.
TEST_F(Events, LoadingRaisesNone) {
  // The description checks the box, selects items and sets texts.
  EXPECT_EQ(Seen(), (Counts{0, 0, 0, 0}));
  // These three show that loading did change the controls; without them, zero events could just
  // mean that nothing was set.
  EXPECT_EQ(form->Tick->State(), cbChecked);
  EXPECT_EQ(form->Choice->ItemIndex(), 1);
  EXPECT_EQ(form->Group->ItemIndex(), 2);
}

TEST_P(Events, EachActionRaisesWhatItShould) {
  GetParam().act(*form);
  // Lets anything posted during the action arrive before the count, so that a late or second event
  // is caught as well.
  QApplication::processEvents();
  EXPECT_EQ(Seen(), GetParam().expected);
  // An exception from a handler would end up here as a message.
  EXPECT_TRUE(messages.Messages().empty());
}

using namespace as_operator;
namespace tool = as_assistive_tool;
// The names that Qt gives to these actions; a control is asked for one of them by name, as a
// screen reader would.
const QString kPress = QAccessibleActionInterface::pressAction();
const QString kToggle = QAccessibleActionInterface::toggleAction();

// Each case is a test of its own with its own form, so counts never carry over from one to the
// next. The function at the end names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    FromCodeAndFromTheOperator, Events,
    ::testing::Values(
        // Set from code: nothing.
        EventCase{"ButtonPropertiesFromCode",
                  [](TTestForm& f) {
                    f.Press->SetCaption("Autre");
                    f.Press->SetEnabled(false);
                    f.Press->SetEnabled(true);
                    f.Press->Hide();
                    f.Press->Show();
                    f.Press->SetBounds(1, 2, 30, 20);
                  },
                  {0, 0, 0, 0}},
        EventCase{"CheckBoxStateFromCode",
                  [](TTestForm& f) {
                    // The box is loaded checked, so each of these three calls is a real change of
                    // state and not a repeat.
                    f.Tick->SetState(cbUnchecked);
                    f.Tick->SetState(cbGrayed);
                    f.Tick->SetState(cbChecked);
                  },
                  {0, 0, 0, 0}},
        EventCase{"ComboFromCode",
                  [](TTestForm& f) {
                    // Item 1, "COM2", is selected after loading, so this call and the two after it
                    // each change what the box shows.
                    f.Choice->SetItemIndex(0);
                    f.Choice->SetText("COM2");
                    f.Choice->SetItemIndex(-1);
                    f.Choice->Items().Add("COM9");
                    f.Choice->Items().Clear();
                  },
                  {0, 0, 0, 0}},
        EventCase{"RadioGroupFromCode",
                  [](TTestForm& f) {
                    // Item 2 is chosen after loading, so this moves the choice, and the -1 after
                    // it takes the choice away.
                    f.Group->SetItemIndex(0);
                    f.Group->SetItemIndex(-1);
                    f.Group->Items().Add("quatre");
                    f.Group->SetItemIndex(3);
                  },
                  {0, 0, 0, 0}},
        EventCase{"EditAndLabelFromCode",
                  [](TTestForm& f) {
                    f.Entry->SetText("autre");
                    f.Title->SetCaption("autre");
                    f.Entry->Repaint();
                  },
                  {0, 0, 0, 0}},
        // The operator's actions: one event each.
        EventCase{"ClickOnButton", [](TTestForm& f) { Click(f.Press); }, {1, 0, 0, 0}},
        EventCase{"SpaceOnButton", [](TTestForm& f) { PressKey(f.Press, Qt::Key_Space); }, {1, 0, 0, 0}},
        EventCase{"ClickOnCheckBox", [](TTestForm& f) { Click(f.Tick); }, {0, 1, 0, 0}},
        EventCase{"PickFromCombo", [](TTestForm& f) { PickComboItem(f.Choice, 0); }, {0, 0, 1, 0}},
        EventCase{"TypeOneKeyIntoCombo", [](TTestForm& f) { TypeIntoCombo(f.Choice, "x"); }, {0, 0, 1, 0}},
        EventCase{"ClickOtherRadioItem", [](TTestForm& f) { ClickRadioItem(f.Group, 0); }, {0, 0, 0, 1}},
        EventCase{"ArrowKeyInRadioGroup", [](TTestForm& f) { PressRadioKey(f.Group, Qt::Key_Up); }, {0, 0, 0, 1}},
        // Choosing the item already chosen is a choice too.
        EventCase{"ClickChosenRadioItem", [](TTestForm& f) { ClickRadioItem(f.Group, 2); }, {0, 0, 0, 1}},
        EventCase{"SpaceOnChosenRadioItem", [](TTestForm& f) { PressRadioKey(f.Group, Qt::Key_Space); }, {0, 0, 0, 1}},
        // Enter on a focused button presses it, as Space does; Enter in an
        // edit presses nothing.
        EventCase{"EnterOnButton", [](TTestForm& f) { PressKey(f.Press, Qt::Key_Return); }, {1, 0, 0, 0}},
        EventCase{"KeypadEnterOnButton", [](TTestForm& f) { PressKey(f.Press, Qt::Key_Enter); }, {1, 0, 0, 0}},
        EventCase{"EnterInEdit", [](TTestForm& f) { PressKey(f.Entry, Qt::Key_Return); }, {0, 0, 0, 0}},
        EventCase{"KeypadEnterInEdit", [](TTestForm& f) { PressKey(f.Entry, Qt::Key_Enter); }, {0, 0, 0, 0}},
        // A screen reader's actions: one event each, however the state
        // changes (a "Press" clicks; a "Toggle" changes the state alone).
        EventCase{"PressActionOnButton", [](TTestForm& f) { tool::DoAction(WidgetOf(f.Press), kPress); }, {1, 0, 0, 0}},
        EventCase{
            "ToggleActionOnCheckBox", [](TTestForm& f) { tool::DoAction(WidgetOf(f.Tick), kToggle); }, {0, 1, 0, 0}},
        EventCase{
            "ToggleActionOnOtherRadioItem", [](TTestForm& f) { tool::ToggleRadioItem(f.Group, 0); }, {0, 0, 0, 1}},
        // The chosen item cannot be unchecked: its state stays, nothing is chosen.
        EventCase{
            "ToggleActionOnChosenRadioItem", [](TTestForm& f) { tool::ToggleRadioItem(f.Group, 2); }, {0, 0, 0, 0}},
        EventCase{"ToggleActionOnListItem", [](TTestForm& f) { tool::ToggleListItem(f.Choice, 0); }, {0, 0, 1, 0}},
        EventCase{"TextOfComboSetByTool", [](TTestForm& f) { tool::SetComboText(f.Choice, "côté"); }, {0, 0, 1, 0}},
        EventCase{
            "TextOfEditSetByTool", [](TTestForm& f) { tool::SetTextContents(WidgetOf(f.Entry), "x"); }, {0, 0, 0, 0}},
        EventCase{"ToggleActionOnDisabledCheckBox",
                  [](TTestForm& f) {
                    // Disabled from code first, which raises nothing itself; the action that
                    // follows must then leave the box alone, just as a click does.
                    f.Tick->SetEnabled(false);
                    tool::DoAction(WidgetOf(f.Tick), kToggle);
                  },
                  {0, 0, 0, 0}},
        EventCase{"ToggleActionOnListItemOfDisabledCombo",
                  [](TTestForm& f) {
                    // The list belongs to the box, so disabling the box must also stop a tool from
                    // choosing in its list.
                    f.Choice->SetEnabled(false);
                    tool::ToggleListItem(f.Choice, 0);
                  },
                  {0, 0, 0, 0}},
        // A disabled control takes no click.
        EventCase{"ClickOnDisabledButton",
                  [](TTestForm& f) {
                    f.Press->SetEnabled(false);
                    Click(f.Press);
                  },
                  {0, 0, 0, 0}},
        EventCase{"ClickOnDisabledCheckBox",
                  [](TTestForm& f) {
                    f.Tick->SetEnabled(false);
                    Click(f.Tick);
                  },
                  {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// What the handlers read after a screen reader's change is what the
// control shows.
TEST_F(Events, AfterAToolsChangeTheControlsSayWhatTheyShow) {
  tool::ToggleRadioItem(form->Group, 0);
  EXPECT_EQ(form->Group->ItemIndex(), 0);
  tool::DoAction(WidgetOf(form->Tick), kToggle);
  // The box was loaded checked, so one toggle unchecks it.
  EXPECT_EQ(form->Tick->State(), cbUnchecked);
  tool::ToggleListItem(form->Choice, 2);
  EXPECT_EQ(form->Choice->ItemIndex(), 2);
  EXPECT_EQ(form->Choice->Text().ToUtf8(), "Côté");
  // Text set by a tool is matched against the items as typed text is, ignoring case: "com1"
  // selects item 0.
  tool::SetComboText(form->Choice, "com1");
  EXPECT_EQ(form->Choice->ItemIndex(), 0);
  // No item has this text, so the index goes from 0 to -1, which still counts as one change.
  tool::SetComboText(form->Choice, "COM9");
  EXPECT_EQ(form->Choice->ItemIndex(), -1);
  // One entry for each of the three changes above, with the index that went with it: item 2, then
  // "com1", then "COM9".
  EXPECT_EQ(form->choice_indexes, (std::vector<int>{2, 0, -1}));
  tool::SetTextContents(WidgetOf(form->Entry), "lu par le programme");
  EXPECT_EQ(form->Entry->Text().ToUtf8(), "lu par le programme");
  // and code's changes after them still raise nothing
  form->Group->SetItemIndex(1);
  // A real change, since the tool's toggle left the box unchecked; setting the same state again
  // would prove little.
  form->Tick->SetState(cbChecked);
  form->Choice->SetItemIndex(1);
  form->Choice->SetText("COM4");
  QApplication::processEvents();
  // The counts are still those of the tool's actions: one for the group, one for the check box and
  // three for the combo box.
  EXPECT_EQ(form->group_clicks, 1);
  EXPECT_EQ(form->tick_clicks, 1);
  EXPECT_EQ(form->choice_changes, 3);
}

// The box goes from checked to unchecked by a click, to grey from code, then to checked and
// unchecked by two more clicks. That makes three events for four changes.
TEST_F(Events, AClickOnTheCheckBoxTogglesItsState) {
  Click(form->Tick);
  EXPECT_EQ(form->Tick->State(), cbUnchecked);
  // Set from code so that the next click starts from grey; that click must lead to checked.
  form->Tick->SetState(cbGrayed);
  Click(form->Tick);
  EXPECT_EQ(form->Tick->State(), cbChecked);
  Click(form->Tick);
  EXPECT_EQ(form->Tick->State(), cbUnchecked);  // grey is not one of the operator's states
  EXPECT_EQ(form->tick_clicks, 3);
}

}  // namespace
