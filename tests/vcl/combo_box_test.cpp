// The port box: a text field above a list. Every edit of the text raises
// one OnChange, and so does every pick from the list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTextDocument>

#include "tests/vcl/form_fixture.h"

namespace {

using namespace as_operator;
using ComboBox = TestFormFixture;

TEST_F(ComboBox, EachTypedKeyIsOneChangeAndTheIndexFollowsTheTextIgnoringCase) {
  form->Choice->SetItemIndex(-1);
  TypeIntoCombo(form->Choice, "com2");
  EXPECT_EQ(form->choice_indexes, (std::vector<int>{-1, -1, -1, 1}));
  EXPECT_EQ(form->Choice->Text(), AnsiString("com2"));  // the typed text stays as typed

  PressKey(form->Choice, Qt::Key_Backspace);
  EXPECT_EQ(form->choice_indexes.back(), -1);
  TypeIntoCombo(form->Choice, "3");
  EXPECT_EQ(form->choice_indexes.back(), -1);  // no item "com3"
  EXPECT_EQ(form->choice_changes, 6);

  form->Choice->SetText("");
  TypeIntoCombo(form->Choice, "CÔTÉ");
  EXPECT_EQ(form->choice_indexes.back(), 2);  // "Côté", case aside, accents included
}

TEST_F(ComboBox, EnterOrLeavingAfterTypingAnItemRaisesNothingMore) {
  form->Choice->SetItemIndex(-1);
  TypeIntoCombo(form->Choice, "COM1");
  ASSERT_EQ(form->choice_changes, 4);
  PressKey(form->Choice, Qt::Key_Return);
  PressKey(form->Entry, Qt::Key_Tab);  // the focus leaves the box
  QApplication::processEvents();
  EXPECT_EQ(form->choice_changes, 4);
  EXPECT_EQ(form->Choice->ItemIndex(), 0);
  EXPECT_EQ(static_cast<QComboBox*>(WidgetOf(form->Choice))->count(), 3);  // nothing inserted
}

TEST_F(ComboBox, APickFromTheListSelectsItAndShowsItsText) {
  PickComboItem(form->Choice, 2);
  EXPECT_EQ(form->choice_indexes, (std::vector<int>{2}));
  EXPECT_EQ(form->Choice->Text(), AnsiString::FromUtf8("Côté"));

  TypeIntoCombo(form->Choice, "x");
  PickComboItem(form->Choice, 0);
  EXPECT_EQ(form->choice_indexes, (std::vector<int>{2, -1, 0}));
  EXPECT_EQ(form->Choice->Text(), AnsiString("COM1"));
}

TEST_F(ComboBox, SettingTheIndexFromCodeShowsTheItem) {
  form->Choice->SetItemIndex(0);
  EXPECT_EQ(form->Choice->Text(), AnsiString("COM1"));
  form->Choice->SetItemIndex(7);  // no such item: no selection
  EXPECT_EQ(form->Choice->ItemIndex(), -1);
  EXPECT_EQ(form->Choice->Text(), AnsiString(""));
  form->Choice->SetText("Choix COM");
  EXPECT_EQ(form->Choice->ItemIndex(), -1);
  EXPECT_EQ(form->choice_changes, 0);
}

TEST_F(ComboBox, TypedTextThatTheCodePageCannotCarryIsRefusedOnReading) {
  form->Choice->SetText("");
  TypeIntoCombo(form->Choice, "中");
  EXPECT_EQ(form->choice_indexes, (std::vector<int>{-1}));
  EXPECT_THROW(form->Choice->Text(), EEncodingError);
}

// An item's hint is its tooltip and what a screen reader reads as its
// description; it stays with its index when the items are redrawn.
TEST_F(ComboBox, AnItemsHintIsItsTooltipAndItsAccessibleDescription) {
  auto* combo = static_cast<QComboBox*>(WidgetOf(form->Choice));
  form->Choice->SetItemHint(1, AnsiString::FromUtf8("Mène à /dev/ttyUSB0 : FT232R USB UART de FTDI"));
  form->Choice->SetItemHint(9, "no such item");
  form->Choice->Items().Add("COM9");
  for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)}) {
    EXPECT_EQ(combo->itemData(1, role).toString(), QString::fromUtf8("Mène à /dev/ttyUSB0 : FT232R USB UART de FTDI"));
    EXPECT_FALSE(combo->itemData(0, role).isValid());
    EXPECT_FALSE(combo->itemData(3, role).isValid());
  }
  EXPECT_EQ(form->Choice->ItemHint(1), AnsiString::FromUtf8("Mène à /dev/ttyUSB0 : FT232R USB UART de FTDI"));
  EXPECT_EQ(form->Choice->ItemHint(9), AnsiString());
  form->Choice->SetItemHint(1, "");
  EXPECT_FALSE(combo->itemData(1, Qt::ToolTipRole).isValid());
  EXPECT_EQ(form->choice_changes, 0);
}

// A hint is text even where it looks like markup: a tooltip would draw it.
TEST_F(ComboBox, AnItemsHintThatLooksLikeMarkupIsShownAsWritten) {
  auto* combo = static_cast<QComboBox*>(WidgetOf(form->Choice));
  const char* hint = "<b>COM2</b> & <img src=x height=700>";
  form->Choice->SetItemHint(1, hint);
  QTextDocument tip;
  tip.setHtml(combo->itemData(1, Qt::ToolTipRole).toString());
  EXPECT_EQ(tip.toPlainText(), QString(hint));
  EXPECT_EQ(combo->itemData(1, Qt::AccessibleDescriptionRole).toString(), QString(hint));
  EXPECT_EQ(form->Choice->ItemHint(1), AnsiString(hint));
}

}  // namespace
