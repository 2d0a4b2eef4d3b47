/*
 * Drives and reads widgets through Qt's accessibility interfaces, as a screen reader would, with
 * no mouse or key events. Actions go through Act, which finds the action interface, performs the
 * action and then runs the event loop so that its effects are in place on return. Text goes
 * through the editable text interface instead.
 */
#include "tests/support/assistive_tool.h"

#include <QAbstractButton>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace as_assistive_tool {
namespace {

// EXPECT, since ASSERT cannot be used in a function that returns a value. A null still comes back
// after the failure is recorded, and Act stops on it.
QAccessibleInterface* Of(QObject* object) {
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(interface, nullptr);
  return interface;
}

void Act(QAccessibleInterface* interface, const QString& action) {
  ASSERT_NE(interface, nullptr);
  QAccessibleActionInterface* actions = interface->actionInterface();
  ASSERT_NE(actions, nullptr) << "no actions on " << interface->text(QAccessible::Name).toStdString();
  actions->doAction(action);
  // "Press" clicks a moment later, as Qt shows the button down first; a
  // change from outside is reported once the loop is back.
  auto* button = qobject_cast<QAbstractButton*>(interface->object());
  // Null for whatever is no button, such as a list's item, which then needs no wait.
  if (button != nullptr) {
    // qWaitFor keeps the event loop running, so the timer that releases the button can fire; a
    // plain sleep would block it.
    EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, 2000));
  }
  QApplication::processEvents();
}

}  // namespace

void DoAction(QWidget* widget, const QString& action) { Act(Of(widget), action); }

void ToggleRadioItem(TRadioGroup* group, int index) {
  DoAction(ItemWidgetOf(group, index), QAccessibleActionInterface::toggleAction());
}

void ToggleListItem(TComboBox* combo, int index) {
  QAccessibleInterface* box = Of(WidgetOf(combo));
  ASSERT_NE(box, nullptr);
  QAccessibleInterface* list = box->child(0);
  ASSERT_NE(list, nullptr) << "the combo box has no list";
  // The list is taken by position, as the box's first child, so its role is checked before an
  // index is looked up in it.
  ASSERT_EQ(list->role(), QAccessible::List);
  QAccessibleInterface* item = list->child(index);
  ASSERT_NE(item, nullptr) << "no item " << index;
  Act(item, QAccessibleActionInterface::toggleAction());
}

void SetTextContents(QWidget* widget, const std::string& utf8) {
  QAccessibleInterface* edit = Of(widget);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->editableTextInterface(), nullptr);
  // Replaces from 0 to the current length, so "abc" goes as 0 to 3 and an empty field is a plain
  // insertion.
  edit->editableTextInterface()->replaceText(0, edit->textInterface()->characterCount(),
                                             QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QApplication::processEvents();
}

void SetComboText(TComboBox* combo, const std::string& utf8) {
  // lineEdit() is null unless the combo box is editable; Of then records the failure.
  SetTextContents(static_cast<QComboBox*>(WidgetOf(combo))->lineEdit(), utf8);
}

std::string Name(QWidget* widget) { return Of(widget)->text(QAccessible::Name).toStdString(); }

QAccessible::Role Role(QWidget* widget) { return Of(widget)->role(); }

}  // namespace as_assistive_tool
