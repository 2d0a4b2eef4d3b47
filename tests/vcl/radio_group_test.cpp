// A radio group: one column of buttons whose exclusivity the group owns.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "tests/vcl/form_fixture.h"

namespace {

using namespace as_operator;
using RadioGroup = TestFormFixture;

TEST_F(RadioGroup, KeyboardSelectionRaisesOnClick) {
  // The group starts on its last item, 2: the first Up gives 1, the second 0, with one click
  // counted for each.
  PressRadioKey(form->Group, Qt::Key_Up);
  EXPECT_EQ(form->Group->ItemIndex(), 1);
  EXPECT_EQ(form->group_clicks, 1);
  PressRadioKey(form->Group, Qt::Key_Up);
  EXPECT_EQ(form->Group->ItemIndex(), 0);
  EXPECT_EQ(form->group_clicks, 2);
}

TEST_F(RadioGroup, SpaceSelectsTheFocusedItemOfAGroupWithNoSelection) {
  // The count of 1 at the end belongs to the Space press, so clearing the selection from code must
  // raise no click.
  form->Group->SetItemIndex(-1);
  EXPECT_EQ(form->Group->ItemIndex(), -1);
  PressRadioKey(form->Group, Qt::Key_Space);
  EXPECT_EQ(form->Group->ItemIndex(), 0);
  EXPECT_EQ(form->group_clicks, 1);
}

TEST_F(RadioGroup, OneItemAtATimeIsSelected) {
  ClickRadioItem(form->Group, 0);
  ClickRadioItem(form->Group, 1);
  int checked = 0;
  for (int i = 0; i < 3; ++i) checked += static_cast<QRadioButton*>(ItemWidgetOf(form->Group, i))->isChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(form->Group->ItemIndex(), 1);
  EXPECT_EQ(form->group_clicks, 2);
}

TEST_F(RadioGroup, ButtonsStandInOneColumnInsideTheFrame) {
  // A child's geometry is relative to its parent, so the frame starts at (0, 0), not at the
  // group's place on the form.
  const QRect frame(QPoint(0, 0), WidgetOf(form->Group)->size());
  int previous_bottom = 0;
  for (int i = 0; i < 3; ++i) {
    const QRect button = ItemWidgetOf(form->Group, i)->geometry();
    EXPECT_TRUE(frame.contains(button)) << i;
    EXPECT_GE(button.top(), previous_bottom) << i;
    EXPECT_EQ(button.left(), ItemWidgetOf(form->Group, 0)->geometry().left());
    // bottom() is top + height - 1: a button at 20 and 17 high gives 36 as the least top of the
    // next.
    previous_bottom = button.bottom();
  }
}

TEST_F(RadioGroup, AGroupWithoutItemsShowsNoButton) {
  form->Group->Items().Clear();
  EXPECT_EQ(ItemWidgetOf(form->Group, 0), nullptr);
  EXPECT_EQ(form->Group->ItemIndex(), -1);
  // This would also find a button that is only hidden or still waiting for deleteLater.
  EXPECT_TRUE(WidgetOf(form->Group)->findChildren<QRadioButton*>().isEmpty());
}

}  // namespace
