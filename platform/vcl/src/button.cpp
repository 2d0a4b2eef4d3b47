#include "vcl/button.h"

#include <QPushButton>

#include "cp1252.h"

TButton::TButton(TComponent* Owner) : TControl(Owner, new QPushButton) {
  auto* button = static_cast<QPushButton*>(Widget());
  // No button of a form is its default: Enter in an edit presses nothing.
  button->setAutoDefault(false);
  button->setDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] { Dispatch(OnClick); });
}

AnsiString TButton::Caption() const {
  auto* button = static_cast<QPushButton*>(Widget());
  return button != nullptr ? vcl::FromQString(button->text()) : AnsiString();
}

void TButton::SetCaption(const AnsiString& caption) {
  if (auto* button = static_cast<QPushButton*>(Widget())) button->setText(vcl::ToQString(caption));
}
