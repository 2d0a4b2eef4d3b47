/*
 * Drives a form's Qt widgets with synthetic mouse, key and input method events, so that the
 * widgets' own handlers do the work. The functions reach a control's widget through WidgetOf or
 * ItemWidgetOf, and those that type give it the focus first through Focused. Text is cut into
 * characters by TypeText and sent one at a time by TypeCharacter. MessageCatcher stands apart: it
 * collects messages through the sink it installs.
 */
#include "tests/support/operator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStyle>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace as_operator {
namespace {

QWidget* Focused(QWidget* widget) {
  QApplication::setActiveWindow(widget->window());
  // OtherFocusReason leaves a line edit's cursor and selection alone; focus given as by the Tab
  // key would select the text, and typing would then replace it.
  widget->setFocus(Qt::OtherFocusReason);
  QApplication::processEvents();
  return widget;
}

// One character as the operator's keyboard gives it: a key press with its
// text, or, for a character outside the basic plane, an input method's
// commit (as a real input method delivers it).
void TypeCharacter(QWidget* widget, const QString& character) {
  if (character.size() == 1) {
    const QChar c = character.at(0);
    // Qt's codes for letters and digits are their upper-case ASCII values: 'a' is sent as Key_A
    // with the text "a". Other characters but the space go as Key_unknown, and the text alone
    // carries them.
    const Qt::Key key = c.isLetterOrNumber() && c.unicode() < 0x80 ? static_cast<Qt::Key>(c.toUpper().unicode())
                        : c == u' '                                ? Qt::Key_Space
                                                                   : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, widget, key, character, Qt::NoModifier);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(character);
    QApplication::sendEvent(widget, &commit);
  }
}

void TypeText(QWidget* widget, const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is sent as one character: U+1F600 takes two UTF-16 units, so length is 2
    // and i moves one further than the loop's own step.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    TypeCharacter(widget, text.mid(i, length));
    i += length - 1;
  }
}

}  // namespace

void ShowForm(TForm* form) {
  QWidget* window = WidgetOf(form);
  window->show();
  // A failed ASSERT leaves this function but not the calling test, which goes on unless it checks
  // for a fatal failure.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // Asked for, as no window manager gives it on a bare X server.
  window->windowHandle()->requestActivate();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void Click(TControl* control) {
  QWidget* widget = WidgetOf(control);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void PickComboItem(TComboBox* combo, int index) {
  auto* box = static_cast<QComboBox*>(WidgetOf(combo));
  box->showPopup();
  QAbstractItemView* view = box->view();
  ASSERT_TRUE(view->isVisible()) << "the list did not open";
  // visualRect gives viewport coordinates, so the mouse events below go to the viewport, not the
  // view. An index outside the list gives an invalid rectangle and stops here, before any click.
  const QRect item = view->visualRect(view->model()->index(index, 0));
  ASSERT_TRUE(item.isValid()) << "no item " << index;
  QTest::mouseMove(view->viewport(), item.center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
  EXPECT_FALSE(view->isVisible()) << "the list stayed open after the click";
}

void TypeIntoCombo(TComboBox* combo, const std::string& utf8) {
  // The combo box must be editable, as one that is not has no line edit. Text already there is not
  // cleared.
  auto* box = static_cast<QComboBox*>(WidgetOf(combo));
  TypeText(Focused(box->lineEdit()), utf8);
}

void ClickRadioItem(TRadioGroup* group, int index) {
  QWidget* button = ItemWidgetOf(group, index);
  ASSERT_NE(button, nullptr) << "no item " << index;
  // On the round indicator, which is always part of the button's target.
  const int indicator = button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button);
  // With an indicator 16 pixels wide the click lands at x = 9, halfway down the button.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(indicator / 2 + 1, button->height() / 2));
}

void PressRadioKey(TRadioGroup* group, Qt::Key key) {
  const int selected = group->ItemIndex();
  QWidget* button = ItemWidgetOf(group, selected >= 0 ? selected : 0);
  ASSERT_NE(button, nullptr) << "the group has no items";
  Focused(button);
  // Sent to whichever widget holds the focus, as a keyboard would, rather than to button directly.
  QTest::keyClick(QApplication::focusWidget(), key);
}

void ClearEdit(TEdit* edit) {
  QWidget* widget = Focused(WidgetOf(edit));
  // Deleting by keys makes the line edit emit textEdited, which setText would not.
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_Backspace);
}

void TypeIntoEdit(TEdit* edit, const std::string& utf8) { TypeText(Focused(WidgetOf(edit)), utf8); }

void PasteIntoEdit(TEdit* edit, const std::string& utf8) {
  // The explicit size carries a NUL inside the text through. The clipboard must be filled before
  // Ctrl+V, and it keeps this text afterwards.
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QWidget* widget = Focused(WidgetOf(edit));
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

void PressKey(TControl* control, Qt::Key key) { QTest::keyClick(Focused(WidgetOf(control)), key); }

std::string EditText(const TEdit* edit) {
  return static_cast<QLineEdit*>(WidgetOf(edit))->text().toUtf8().toStdString();
}

}  // namespace as_operator

MessageCatcher::MessageCatcher() {
  // The sink holds this object's address, so the catcher must stay where it is and clear the sink
  // before it goes.
  SetMessageSink([this](const AnsiString& message) { messages_.push_back(message.ToUtf8()); });
}

// No earlier sink is put back, so two catchers should not overlap: the end of one clears the sink
// for both.
MessageCatcher::~MessageCatcher() { SetMessageSink(nullptr); }
