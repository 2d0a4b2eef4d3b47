// Loading a form description: what a good one builds, and the line and the
// fault that each broken one is refused with.
#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include "tests/vcl/form_fixture.h"

namespace {

using Loader = TestFormFixture;

TEST_F(Loader, BuildsTheControlsInOrderAndSetsEveryReference) {
  // The order in which the description creates the controls, which Controls() must keep.
  const std::vector<TControl*> expected = {form->Title, form->Entry,  form->Press,
                                           form->Tick,  form->Choice, form->Group};
  EXPECT_EQ(form->Controls(), expected);
  for (TControl* control : expected) {
    // Two separate links: the form owns the control as a component, and the form's widget is the
    // parent of the control's widget.
    EXPECT_EQ(control->Owner(), form.get());
    EXPECT_EQ(WidgetOf(control)->parentWidget(), WidgetOf(form.get()));
  }
  EXPECT_EQ(form->Name(), AnsiString("Form1"));
  EXPECT_EQ(form->FindControl("Choice"), form->Choice);
  EXPECT_EQ(form->Caption(), AnsiString::FromUtf8("Essai é €"));
  EXPECT_EQ(form->Entry->Text(), AnsiString::FromUtf8("entrée"));
  // Entry has a font of its own; Press has none and so shows that the window's is handed down.
  EXPECT_EQ(form->Entry->Font().Height, -13);
  EXPECT_EQ(form->Entry->Font().Color, clRed);
  EXPECT_EQ(form->Press->Font().Height, -11);  // the window's font
  EXPECT_EQ(form->Choice->Items().Count(), 3);
  EXPECT_EQ(form->Choice->Items()[2], AnsiString::FromUtf8("Côté"));
  EXPECT_EQ(form->Choice->Text(), AnsiString("COM2"));
  EXPECT_EQ(form->Group->Caption(), AnsiString("Groupe"));
  // Title is a label and takes no place in the tab order, so Entry is 0, Press 1, Tick 2, Choice 3
  // and Group 4.
  EXPECT_EQ(form->Group->TabOrder(), 4);
  EXPECT_EQ(form->Title->TabOrder(), -1);
}

TEST_F(Loader, BindsTheEventsByName) {
  // Each control is acted on once, so a count of 1 for each handler shows that the names in the
  // description led to the right ones, with none bound twice.
  as_operator::Click(form->Press);
  as_operator::Click(form->Tick);
  as_operator::PickComboItem(form->Choice, 0);
  as_operator::ClickRadioItem(form->Group, 0);
  EXPECT_EQ(form->press_clicks, 1);
  EXPECT_EQ(form->tick_clicks, 1);
  EXPECT_EQ(form->choice_changes, 1);
  EXPECT_EQ(form->group_clicks, 1);
}

TEST_F(Loader, TabRunsThroughTheControlsInTheirOrder) {
  // Tab stops at the selected button of a radio group only, then goes round.
  const std::vector<QWidget*> expected = {WidgetOf(form->Entry),  WidgetOf(form->Press),        WidgetOf(form->Tick),
                                          WidgetOf(form->Choice), ItemWidgetOf(form->Group, 2), WidgetOf(form->Entry)};
  // The walk needs a known start: this is expected[0], so the loop begins at 1.
  WidgetOf(form->Entry)->setFocus();
  QApplication::processEvents();
  for (std::size_t i = 1; i < expected.size(); ++i) {
    // The key goes to the widget that has the focus now, so each stop depends on the one before
    // it. The sixth entry is Entry again, which closes the round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "stop " << i;
  }
}

// One description and the refusal it must meet. The class name picks the description, and the line
// is the one that the message must name.
struct BrokenCase {
  const char* class_name;  // its description is stored as this, in capitals
  int line;                // 0: no line
  // Only a part of the message, looked for anywhere in it.
  const char* fault;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.class_name; }

// Not built on TestFormFixture, whose SetUp loads a good description: here the load itself is what
// is tested.
class BrokenDescription : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescription, IsRefusedNamingItsLineAndFault) {
  Application->Initialize();
  const BrokenCase& c = GetParam();
  TTestForm form(Application);
  std::string resource = c.class_name;
  // toupper is undefined for a negative char, hence the step through unsigned char.
  for (char& ch : resource) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  try {
    // The form is a TTestForm in every case; the name given here decides which description is
    // loaded into it.
    form.LoadDescription(TTestForm::PublishedAs(c.class_name));
    ADD_FAILURE() << "loaded";
  } catch (const Exception& error) {
    const std::string message = error.Message.ToUtf8();
    const std::string where = c.line > 0 ? resource + ", line " + std::to_string(c.line) + ": " : resource + ": ";
    // The message must begin with this; one that is shorter simply compares unequal.
    EXPECT_EQ(message.substr(0, where.size()), where) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
  }
  EXPECT_TRUE(form.Controls().empty());  // a failed load takes its controls back
  // Checked as well as Controls(), since a component could be left with its owner after it has
  // gone from the list of controls. Several of these faults come after the first controls have
  // been read.
  EXPECT_EQ(form.ComponentCount(), 0);
}

// Each row is a test of its own, named after its class without the leading T: the + 1 at the end
// skips that letter, so TBadLine becomes BadLine. A new row therefore needs a class name of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenDescription,
    ::testing::Values(BrokenCase{"TBadLine", 2, "expected \"Name: Kind\" or \"Property = value\""},
                      BrokenCase{"TUnknownKind", 4, "unknown kind TMemo"},
                      BrokenCase{"TUnknownProperty", 4, "TLabel has no property Text"},
                      BrokenCase{"TBadNumber", 3, "Left must be a number"},
                      BrokenCase{"TNegativeWidth", 3, "Width = -5 is out of range"},
                      BrokenCase{"TBadBoolean", 3, "Visible must be True or False"},
                      BrokenCase{"TBadColor", 2, "Color cannot be clPink"},
                      BrokenCase{"TBadState", 3, "State cannot be cbMaybe"},
                      BrokenCase{"TOpenText", 2, "a text must end with '\"'"},
                      BrokenCase{"TNotCp1252", 3, "Caption: Character 1 (U+4E2D) has no code page 1252 byte"},
                      BrokenCase{"TUnpublished", 2, "TUnpublished publishes no field Extra"},
                      BrokenCase{"TWrongKind", 2, "Title is a TLabel in TWrongKind, not a TEdit"},
                      BrokenCase{"TMissingHandler", 4, "TMissingHandler has no handler Nowhere"},
                      BrokenCase{"TBadLabel", 5, "LabelledBy names no control Nowhere"},
                      BrokenCase{"TDuplicate", 4, "the name Title is used twice"},
                      BrokenCase{"TMissingField", 2, "publishes Group, which the description does not create"},
                      BrokenCase{"TBadIndex", 4, "ItemIndex = 5 is out of range (-1 to 1)"},
                      BrokenCase{"TNested", 4, "controls cannot hold controls"},
                      BrokenCase{"TWrongRoot", 1, "the window is a TOtherForm, but the form class is TWrongRoot"},
                      BrokenCase{"TSetTwice", 3, "Left is set twice"},
                      BrokenCase{"TTabIndent", 2, "indent with blanks, not tabs"},
                      BrokenCase{"TEmpty", 2, "the description is empty"},
                      BrokenCase{"TSecondWindow", 3, "a description holds one window"},
                      BrokenCase{"TLabelTabOrder", 3, "TLabel has no property TabOrder"},
                      BrokenCase{"TNoSuchForm", 0, "no form description of that name"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.class_name + 1); });

TEST(CreateForm, AFailedLoadDestroysTheFormAndLeavesTheReference) {
  Application->Initialize();
  // A form class whose own Published() hides the good one of TTestForm, so that CreateForm, given
  // a TBroken pointer, loads a description that fails.
  struct TBroken : TTestForm {
    using TTestForm::TTestForm;
    static const TPublished& Published() {
      // Static because a reference to it is returned, so it has to outlive the call.
      static const TPublished published = TTestForm::PublishedAs("TUnknownKind");
      return published;
    }
  };
  TBroken* reference = nullptr;
  // Compared with the count afterwards instead of with zero, as the application may own other
  // components already.
  const int before = Application->ComponentCount();
  EXPECT_THROW(Application->CreateForm(&reference), Exception);
  // Still null as it was set above: the caller is not left with a pointer to a form that has been
  // destroyed.
  EXPECT_EQ(reference, nullptr);
  EXPECT_EQ(Application->ComponentCount(), before);
  // The first form created would become the main form, so a failed one must not stay behind in
  // that place.
  EXPECT_EQ(Application->MainForm(), nullptr);
}

}  // namespace
