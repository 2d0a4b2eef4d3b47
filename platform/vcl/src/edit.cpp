/*
 * Shows a text field through a QLineEdit, converting between AnsiString and Qt's text; without a
 * widget, reading gives an empty string and setting does nothing.
 */
#include "vcl/edit.h"

#include <QLineEdit>
#include <limits>

#include "appearance.h"
#include "cp1252.h"

TEdit::TEdit(TComponent* Owner) : TControl(Owner, new QLineEdit) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  // QLineEdit by itself stops at 32767 characters and would cut a longer text.
  edit->setMaxLength(std::numeric_limits<int>::max());
  SetColor(clWindow);
}

AnsiString TEdit::Text() const {
  auto* edit = static_cast<QLineEdit*>(Widget());
  return edit != nullptr ? vcl::FromQString(edit->text()) : AnsiString();
}

void TEdit::SetText(const AnsiString& text) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  if (edit == nullptr) return;
  edit->setText(vcl::ToQString(text));
  // The start of a long text is what shows, not its end.
  edit->setCursorPosition(0);
}

void TEdit::ColorChanged() { vcl::ApplyFieldColor(Widget(), Color()); }
