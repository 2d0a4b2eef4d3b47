/*
 * Answers an assistive tool's questions about a QLineEdit and carries out its requests to select,
 * move the caret or change the text. LineEditInterface wraps the field in an object that keeps no
 * state of its own, so each answer comes from the widget at the time of the call. Reading,
 * counting and measuring go through Shown(), the displayed text, while the editing methods work on
 * the field's real text. Offsets count from 0 and the end of a range is exclusive.
 */
#include "line_edit_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "accessible.h"

namespace vcl {
namespace {

// Longer than a few bytes in hexadecimal with their count.
constexpr int kLongDescription = 80;

class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    // With several base classes each interface lies at its own address inside the object, so the
    // cast must come before the conversion to void*. A read-only field is not offered the editable
    // interface, which is what keeps deleteText, insertText and replaceText from it, as they make
    // no check themselves.
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !Edit()->isReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    // A long description (a frame's bytes in hexadecimal) is not read out at
    // every Tab with the field: asked again (where am I), it is given whole.
    if (t == QAccessible::Description) {
      QString description = QAccessibleWidget::text(t);
      // Exactly 80 characters are still told; from 81 on the description is left out while
      // FocusJustTold holds for the field.
      if (description.size() > kLongDescription && FocusJustTold(widget())) description.clear();
      return description;
    }
    return QAccessibleWidget::text(t);
  }

  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    // QLineEdit::setText changes a read-only field too, so the check has to be made here.
    if (!Edit()->isReadOnly()) Edit()->setText(text);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = Edit()->isReadOnly();
    s.editable = !s.readOnly;
    s.passwordEdit = Edit()->echoMode() != QLineEdit::Normal;
    s.selectableText = true;
    s.focusable = Edit()->focusPolicy() != Qt::NoFocus;
    return s;
  }

  // Text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // Without a selection selectionStart() is -1; returning early leaves the empty range 0 to 0. A
    // line edit has one selection at most, so only index 0 counts.
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    // QLineEdit takes a start and a length: 2 to 5 becomes start 2, length 3.
    if (index == 0) Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return Shown().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Shown().size()); }

  QRect characterRect(int offset) const override {
    const QString shown = Shown();
    // The offset just past the last character, where the caret may stand, has no character and
    // gets an empty rectangle.
    if (offset < 0 || offset >= shown.size()) return {};
    const QRect area = TextArea();
    const QFontMetrics metrics(Edit()->font());
    // The field scrolls a long text: the first character in view is where
    // the area begins.
    const int first = Edit()->cursorPositionAt(area.topLeft() + QPoint(1, area.height() / 2));
    // With first 3 and offset 5, x is the area's left edge plus the width of characters 3 and 4.
    const int x = area.left() + metrics.horizontalAdvance(shown.mid(first, offset - first)) -
                  (offset < first ? metrics.horizontalAdvance(shown.mid(offset, first - offset)) : 0);
    const QRect local(x, area.top(), metrics.horizontalAdvance(shown.at(offset)), area.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
  }

  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Edit()->mapFromGlobal(point);
    if (!Edit()->rect().contains(local)) return -1;
    return Edit()->cursorPositionAt(local);
  }

  // The field scrolls to keep its caret in view, so the caret itself moves to the start; the end
  // is not used.
  void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }

  // One run over the whole text: a line edit has no attributes of its own.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  // Qt's offset -2 stands for the caret.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textBeforeOffset(Caret(offset), type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textAtOffset(Caret(offset), type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return QAccessibleTextInterface::textAfterOffset(Caret(offset), type, start, end);
  }

  // Editable text.
  void deleteText(int start, int end) override { Edit()->setText(Edit()->text().remove(start, end - start)); }
  void insertText(int offset, const QString& text) override {
    Edit()->setText(Edit()->text().insert(offset, text));
    // setText leaves the caret at the end of the text, so it is put back behind the insertion:
    // "60" inserted at 1 into "90" gives "9600" with the caret at 3.
    Edit()->setCursorPosition(offset + static_cast<int>(text.size()));
  }
  void replaceText(int start, int end, const QString& text) override {
    Edit()->setText(Edit()->text().replace(start, end - start, text));
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
  // What the field shows: a password's dots, not its characters.
  QString Shown() const { return Edit()->displayText(); }
  int Caret(int offset) const { return offset == -2 ? cursorPosition() : offset; }

  QRect TextArea() const {
    QStyleOptionFrame option;
    option.initFrom(Edit());
    option.rect = Edit()->contentsRect();
    option.lineWidth =
        Edit()->hasFrame() ? Edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, Edit()) : 0;
    const QMargins margins = Edit()->textMargins();
    // The style knows nothing of the margins set on the widget itself, so they are taken off its
    // answer.
    return Edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, Edit()).marginsRemoved(margins);
  }
};

}  // namespace

QAccessibleInterface* LineEditInterface(QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  return edit != nullptr ? new LineEditAccessible(edit) : nullptr;
}

}  // namespace vcl
